// The dialog framework through a test template that holds every control kind.
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <cstring>

#include "app/Resource.h"
#include "tests/app/AppFixture.h"
#include "platform/App.h"
#include "platform/Dialog.h"
#include "platform/Resources.h"

namespace {

// Runs one registered template as a modal dialog and checks which notices its controls send, and
// which changes stay quiet. TestDlg logs commands and scroll notices, while scripts queued with
// modal::ExpectDialog play the user inside DoModal. Scripts clear the log before the action they
// measure, so that earlier notices do not count. Tests of wrong or missing expectations swap the
// failure reporter for one that collects, and put back the one that fails the test. The last two
// tests use the application's frame and Qt's translations instead of the template.
const char kTemplate[] =
    "dialog 9001 \"Test\"\n"
    "edit 10 \"\"\n"
    "edit 11 \"\" digits\n"
    "slider 12 \"\"\n"
    "tab 13 \"\"\n"
    "row\n"
    "  static -1 \"label\"\n"
    "  combo 14 \"\"\n"
    "  list 15 \"\"\n"
    "end\n"
    "group \"group\"\n"
    "  listctrl 16 \"\"\n"
    "  static 17 \"text\"\n"
    "end\n"
    "radio 20 \"a\" first\nradio 21 \"b\"\nradio 22 \"c\"\n"
    "radio 30 \"x\" first\nradio 31 \"y\"\n"
    "check 40 \"check\" first\n"
    "button 41 \"hidden\" hidden\n"
    "button 42 \"disabled\" disabled\n"
    "button 43 \"default\" default\n"
    "button 1 \"OK\"\nbutton 2 \"Cancel\"\n";

// tabSel is the tab page selected at the moment of the notice, which tells a notice sent before a
// page change from one sent after it.
struct Event {
  UINT id, code;
  int tabSel;
};

class TestDlg : public CDialog {
 public:
  TestDlg() : CDialog(9001) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    GetDlgItem(12)->SetRange(0, 100);
    // With the range 0 to 100 this makes one page step worth 10, which the slider test relies on.
    GetDlgItem(12)->SetPageSize(10);
    GetDlgItem(13)->InsertItem(0, "one");
    GetDlgItem(13)->InsertItem(1, "two");
    return TRUE;
  }
  // Logs first, because the base class ends the dialog on OK and Cancel. The tab selection is -1
  // if control 13 cannot be found.
  BOOL OnCommand(UINT id, UINT code) override {
    events.push_back({id, code, GetDlgItem(13) ? GetDlgItem(13)->GetCurSel() : -1});
    return CDialog::OnCommand(id, code);
  }
  // Reads the position back from the control while the notice is running, so a test can tell
  // whether the control was updated before it notified.
  void OnHScroll(UINT code, UINT pos, CControl* c) override {
    scrolls.push_back({code, pos, c ? c->GetPos() : -1});
  }
  // 20 is the first button of its group, and radio holds an index from there: 0 for 20, 1 for 21,
  // 2 for 22. The initial 1 therefore checks 21 when the dialog opens.
  void DoDataExchange(CDataExchange* dx) override { DDX_Radio(dx, 20, radio); }
  std::vector<Event> events;
  struct Scroll {
    UINT code, pos;
    int ctlPos;
  };
  std::vector<Scroll> scrolls;
  int radio = 1;
  int Count(UINT id, UINT code) const {
    int n = 0;
    for (const Event& e : events) n += e.id == id && e.code == code;
    return n;
  }
};

class DialogTest : public ::testing::Test {
 protected:
  // GoogleTest runs this once per suite, but again for every round of a repeated run; the flag
  // keeps the template from being registered twice.
  static void SetUpTestSuite() {
    static const res::EmbeddedFile file = {"dialog_9001.txt",
                                           reinterpret_cast<const unsigned char*>(kTemplate),
                                           sizeof(kTemplate) - 1};
    static bool once = false;
    if (!once) res::RegisterFiles(&file, 1);
    once = true;
  }
  void TearDown() override {
    EXPECT_EQ(modal::Unmet(), "");
    modal::Reset();
  }
};

TEST_F(DialogTest, EditsNotifyUserAndProgrammaticChangesEvenWithTheSameText) {
  TestDlg dlg;
  modal::ExpectDialog(9001, [&](DialogDriver& d) {
    dlg.events.clear();
    dlg.SetDlgItemText(10, "same");
    dlg.SetDlgItemText(10, "same");
    // The second write changes nothing in the text and still counts.
    EXPECT_EQ(dlg.Count(10, EN_CHANGE), 2);
    EXPECT_TRUE(d.Type(10, "typed"));
    // Typing a whole word through the driver adds a single notice, from 2 to 3.
    EXPECT_EQ(dlg.Count(10, EN_CHANGE), 3);
    EXPECT_EQ(d.Text(10), "typed");
    // Digits only: other characters never arrive.
    EXPECT_TRUE(d.Type(11, "12a3"));
    EXPECT_EQ(d.Text(11), "123");
    d.Escape();
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(DialogTest, DialogManagerKeys) {
  struct Case {
    const char* name;
    void (*act)(DialogDriver&);
    // The id expected in the first command the action causes. The actions capture nothing, so
    // plain function pointers can hold them.
    UINT sentId;
  };
  const Case cases[] = {
      {"enter sends the default button", [](DialogDriver& d) { d.Enter(); }, 43},
      {"escape sends cancel", [](DialogDriver& d) { d.Escape(); }, IDCANCEL},
      {"close box sends cancel", [](DialogDriver& d) { d.CloseBox(); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    TestDlg dlg;
    modal::ExpectDialog(9001, [&](DialogDriver& d) {
      // Qt turns autoDefault on for push buttons in a dialog, and the focused one would then take
      // Enter in place of the template's default button 43.
      for (QPushButton* b : dlg.GetWidget()->findChildren<QPushButton*>())
        EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
      dlg.events.clear();
      c.act(d);
      ASSERT_FALSE(dlg.events.empty()) << c.name;
      EXPECT_EQ(dlg.events[0].id, c.sentId) << c.name;
      // Button 43 does not end the dialog, so the Enter case still has to be closed with OK. After
      // Escape or the close box it has already ended.
      if (!d.Ended()) d.Click(1);
    });
    dlg.DoModal();
  }
}

TEST_F(DialogTest, HiddenAndDisabledControlsCannotBeClicked) {
  TestDlg dlg;
  modal::ExpectDialog(9001, [&](DialogDriver& d) {
    dlg.events.clear();
    EXPECT_FALSE(d.Click(41));
    EXPECT_FALSE(d.Click(42));
    EXPECT_FALSE(d.IsVisible(41));
    EXPECT_FALSE(d.IsEnabled(42));
    // A refused click must not only return false but also leave no command behind.
    EXPECT_TRUE(dlg.events.empty());
    d.Click(1);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(DialogTest, SliderScrollCodesAndQuietSetPos) {
  TestDlg dlg;
  modal::ExpectDialog(9001, [&](DialogDriver& d) {
    dlg.GetDlgItem(12)->SetPos(50);
    EXPECT_TRUE(dlg.scrolls.empty()) << "a programmatic position must not notify";
    // One page on from 50 with a page size of 10 gives the 60 expected below.
    EXPECT_TRUE(d.SliderKey(12, TB_PAGEDOWN));
    ASSERT_GE(dlg.scrolls.size(), 1u);
    EXPECT_EQ(dlg.scrolls[0].code, TB_PAGEDOWN);
    EXPECT_EQ(dlg.scrolls[0].ctlPos, 60);  // the new position is readable in the notice
    dlg.scrolls.clear();
    EXPECT_TRUE(d.DragSlider(12, 80));
    ASSERT_GE(dlg.scrolls.size(), 2u);
    EXPECT_EQ(dlg.scrolls[0].code, TB_THUMBTRACK);
    EXPECT_EQ(dlg.scrolls[0].ctlPos, 80);
    bool sawPosition = false;
    // Searches the whole log, as the place of the final position among the tracking notices is not
    // fixed.
    for (auto& s : dlg.scrolls) sawPosition = sawPosition || (s.code == TB_THUMBPOSITION && s.pos == 80);
    EXPECT_TRUE(sawPosition);
    dlg.scrolls.clear();
    d.SliderKey(12, TB_LINEUP);
    ASSERT_FALSE(dlg.scrolls.empty());
    EXPECT_EQ(dlg.scrolls[0].code, TB_LINEUP);
    d.Click(1);
  });
  dlg.DoModal();
}

TEST_F(DialogTest, TabNoticesBeforeAndAfterUserChangesOnly) {
  TestDlg dlg;
  modal::ExpectDialog(9001, [&](DialogDriver& d) {
    dlg.events.clear();
    // Goes to page 1 and back, so both calls are real changes that must stay quiet, and page 0 is
    // current again for the user's pick of page 1.
    dlg.GetDlgItem(13)->SetCurSel(1);
    dlg.GetDlgItem(13)->SetCurSel(0);
    EXPECT_TRUE(dlg.events.empty());
    EXPECT_TRUE(d.SelectTab(13, 1));
    ASSERT_EQ(dlg.events.size(), 2u);
    EXPECT_EQ(dlg.events[0].code, TCN_SELCHANGING);
    EXPECT_EQ(dlg.events[0].tabSel, 0);  // still the page being left
    EXPECT_EQ(dlg.events[1].code, TCN_SELCHANGE);
    EXPECT_EQ(dlg.events[1].tabSel, 1);
    d.Click(1);
  });
  dlg.DoModal();
}

// Combo boxes and list boxes share their calls: programmatic changes are
// quiet, a user's pick sends the box's selection notice once.
TEST_F(DialogTest, ComboAndListBoxesHoldItemsAndNotifyUserPicksOnly) {
  struct Case {
    int id;
    UINT notice;
  };
  // Runs the same steps on the combo box and the list box, with a new dialog for each, so neither
  // sees the other's items.
  for (const Case c : {Case{14, CBN_SELCHANGE}, Case{15, LBN_SELCHANGE}}) {
    TestDlg dlg;
    modal::ExpectDialog(9001, [&](DialogDriver& d) {
      CControl* box = dlg.GetDlgItem(c.id);
      ASSERT_NE(box, nullptr);
      dlg.events.clear();
      EXPECT_EQ(box->AddString("b"), 0);
      EXPECT_EQ(box->AddString("c"), 1);
      // Inserting in front moves the others along: the items are now a, b, c, so index 2 below is
      // "c" and index 1 is "b".
      EXPECT_EQ(box->InsertString(0, "a"), 0);
      EXPECT_EQ(box->SetItemData(2, 7), 0);
      EXPECT_EQ(box->SetCurSel(1), 1);
      EXPECT_TRUE(dlg.events.empty()) << c.id << ": filling and selecting by program must not notify";
      EXPECT_EQ(box->GetCount(), 3);
      EXPECT_EQ(box->GetItemText(1), "b");
      EXPECT_EQ(box->GetItemData(2), 7u);
      // An index past the end reads as 0, the same as an item without data, so the value alone
      // does not prove that an item exists.
      EXPECT_EQ(box->GetItemData(9), 0u);
      EXPECT_TRUE(d.SelectItem(c.id, 2));
      EXPECT_EQ(dlg.Count(UINT(c.id), c.notice), 1) << c.id;
      EXPECT_EQ(d.CurSel(c.id), 2);
      EXPECT_FALSE(d.SelectItem(c.id, 3)) << c.id << ": no such item";
      // The result is the number of items left, not an index; "b" moves up to position 0.
      EXPECT_EQ(box->DeleteString(0), 2);
      EXPECT_EQ(box->GetItemText(0), "b");
      box->ResetContent();
      EXPECT_EQ(box->GetCount(), 0);
      // Still the one notice from the user's pick: deleting the first item and emptying the box
      // add none.
      EXPECT_EQ(dlg.Count(UINT(c.id), c.notice), 1) << c.id;
      d.Click(1);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
  }
}

// Statics and the list control inside rows and groups are built and found by
// id; a static's text changes without an edit's notice.
TEST_F(DialogTest, StaticsAndListControlInRowsAndGroups) {
  TestDlg dlg;
  modal::ExpectDialog(9001, [&](DialogDriver& d) {
    EXPECT_TRUE(d.Exists(16));
    EXPECT_TRUE(d.IsVisible(16));
    EXPECT_FALSE(d.SelectItem(16, 0)) << "the list control is not a list box";
    EXPECT_EQ(d.Text(17), "text");
    dlg.events.clear();
    dlg.SetDlgItemText(17, "changed");
    EXPECT_EQ(d.Text(17), "changed");
    EXPECT_TRUE(dlg.events.empty());
    // A static is no button, so the driver refuses to click it.
    EXPECT_FALSE(d.Click(17));
    d.Click(1);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(DialogTest, RadioGroupsAreSeparateAndExchangeTheirIndex) {
  TestDlg dlg;
  modal::ExpectDialog(9001, [&](DialogDriver& d) {
    EXPECT_TRUE(d.IsChecked(21));  // DDX_Radio put index 1 in at the start
    d.Click(30);
    EXPECT_TRUE(d.IsChecked(21)) << "another group must not clear this one";
    d.Click(22);
    EXPECT_FALSE(d.IsChecked(21));
    EXPECT_TRUE(d.IsChecked(30));
    // The arguments are the first and last id of the group and the one to check, so 30 is cleared
    // as 31 is set.
    dlg.CheckRadioButton(30, 31, 31);
    EXPECT_FALSE(d.IsChecked(30));
    d.Click(1);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // Button 22 was the last one picked in the first group, and closing with OK writes its index
  // back to the member.
  EXPECT_EQ(dlg.radio, 2);
}

TEST_F(DialogTest, UnexpectedDialogFailsAndIsCancelled) {
  std::vector<std::string> failures;
  // The failure is the expected result here, so it is collected instead of failing the test.
  modal::SetFailureReporter([&](const std::string& what) { failures.push_back(what); });
  TestDlg dlg;
  // No script is queued, so DoModal has to report that and return by itself; otherwise the test
  // would wait for a user.
  int code = dlg.DoModal();
  // Put back before the checks, so a failure in a later test is reported as usual.
  modal::SetFailureReporter([](const std::string& what) { ADD_FAILURE() << what; });
  EXPECT_EQ(code, IDCANCEL);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("9001"), std::string::npos);
}

TEST_F(DialogTest, ScriptThatLeavesTheDialogOpenFails) {
  std::vector<std::string> failures;
  modal::SetFailureReporter([&](const std::string& what) { failures.push_back(what); });
  TestDlg dlg;
  // The script returns without ending the dialog. DoModal must then cancel it and report exactly
  // one failure.
  modal::ExpectDialog(9001, [](DialogDriver&) {});
  int code = dlg.DoModal();
  modal::SetFailureReporter([](const std::string& what) { ADD_FAILURE() << what; });
  EXPECT_EQ(code, IDCANCEL);
  EXPECT_EQ(failures.size(), 1u);
}

// A popup menu is answered only with a command it offers enabled; the colour
// chooser only by its own expectation.
TEST_F(DialogTest, PopupMenuAndColourChooserAnswers) {
  std::vector<std::string> failures;
  modal::SetFailureReporter([&](const std::string& what) { failures.push_back(what); });
  // Offers a menu with 501 enabled and 502 greyed, queues the given answer and returns what was
  // chosen. The menu counts as answered even if the answer is refused; chosen is then 0.
  auto ask = [](UINT answer) {
    modal::PopupMenuRecord menu;
    menu.items = {{501, "one", true}, {502, "two", false}};
    modal::ExpectPopupMenu(answer);
    EXPECT_TRUE(modal::AnswerPopupMenu(&menu));
    return menu.chosen;
  };
  EXPECT_EQ(ask(501), 501u);
  // An answer of 0 closes the menu without a choice. That is allowed and reports nothing, unlike
  // the two refused answers below, which also give 0.
  EXPECT_EQ(ask(0), 0u);
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(ask(502), 0u);  // greyed
  EXPECT_EQ(ask(777), 0u);  // not on the menu
  EXPECT_EQ(failures.size(), 2u);
  failures.clear();
  // A colour chooser where a popup menu was expected, and one nobody expected.
  COLORREF colour = RGB(9, 8, 7);
  modal::ExpectPopupMenu(501);
  EXPECT_FALSE(modal::RunColourChooser(nullptr, &colour, 0, nullptr));
  // Drops the popup menu expectation, so the next chooser meets no expectation at all rather than
  // one of the wrong kind.
  modal::Reset();
  EXPECT_FALSE(modal::RunColourChooser(nullptr, &colour, 0, nullptr));
  // A refused chooser leaves the caller's colour as it was. The same value is the starting colour
  // of the answered chooser further down.
  EXPECT_EQ(colour, RGB(9, 8, 7));
  EXPECT_EQ(failures.size(), 2u);
  modal::SetFailureReporter([](const std::string& what) { ADD_FAILURE() << what; });
  modal::Reset();
  // Answered: the colour and the custom colours the user edited.
  COLORREF custom[16] = {};
  // The first colour is the answer; each pair names a custom slot and its new colour. 15 is the
  // last of the 16 slots.
  modal::ExpectColourChooser(RGB(1, 2, 3), {{15, RGB(4, 5, 6)}});
  CColorDialog chooser(colour, CC_FULLOPEN);
  chooser.SetCustomColours(custom);
  EXPECT_EQ(chooser.DoModal(), IDOK);
  EXPECT_EQ(chooser.GetColor(), RGB(1, 2, 3));
  EXPECT_EQ(custom[15], RGB(4, 5, 6));
  ASSERT_EQ(modal::ColourChoosers().size(), 1u);
  EXPECT_EQ(modal::ColourChoosers()[0].initial, RGB(9, 8, 7));
}

TEST_F(DialogTest, MalformedTemplatesAreRefused) {
  // In order: an empty text, an id that is not a number, an unknown control kind, a group without
  // its end, an end without a group, and a quote left open.
  const char* bad[] = {"", "dialog x \"t\"", "dialog 1 \"t\"\nbogus 3 \"x\"", "dialog 1 \"t\"\ngroup \"g\"",
                       "dialog 1 \"t\"\nend", "dialog 1 \"t\"\nedit 3 \"unclosed"};
  for (const char* text : bad) {
    res::DialogTemplate t;
    std::string error;
    EXPECT_FALSE(res::ParseDialog(text, &t, &error)) << text;
  }
}

}  // namespace

TEST_F(AppTest, FrameReportsItselfDisabledWhileAModalRuns) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(Frame()->IsWindowEnabled());
  // Starts as true, so the check below also fails if the script never runs.
  bool during = true;
  modal::ExpectDialog(IDD_ABOUT, [&](DialogDriver& d) {
    during = Frame()->IsWindowEnabled();
    d.Click(1);
  });
  // Returns only after the about box has closed, so the frame must be enabled again by the time of
  // the last check.
  Frame()->RunCommand(ID_APP_ABOUT);
  EXPECT_FALSE(during);
  EXPECT_TRUE(Frame()->IsWindowEnabled());
}

// Qt's own buttons follow the user's language, as the system's boxes do: a
// Chinese desktop does not get "Yes" and "Cancel" under Chinese texts.
TEST(QtTranslationsTest, StandardButtonsSpeakTheUsersLanguage) {
  const QString path = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm";
  // Without the file there is nothing to load, so the test is skipped rather than failed.
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "Qt's translations are not installed";
  QTranslator* translator = AfxInstallQtTranslations(QLocale(QLocale::Chinese, QLocale::China));
  ASSERT_NE(translator, nullptr);
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
  // The texts are taken while the translator is installed, because it is removed before they are
  // checked.
  const QString yes = box.button(QMessageBox::Yes)->text(), cancel = box.button(QMessageBox::Cancel)->text();
  // The translator is the caller's to dispose of. It is taken out of the application and then
  // deleted, so later tests get Qt's own texts again.
  QCoreApplication::removeTranslator(translator);
  delete translator;
  EXPECT_NE(yes.toStdString(), "&Yes");
  EXPECT_NE(cancel.toStdString(), "Cancel");
  EXPECT_TRUE(yes.contains(QString::fromUtf8("是"))) << yes.toStdString();
  EXPECT_EQ(AfxInstallQtTranslations(QLocale(QLocale::C)), nullptr) << "no translation for the C locale";
}
