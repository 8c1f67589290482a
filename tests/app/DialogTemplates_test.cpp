// Every dialog template of res/: its texts fit their controls with the fonts
// the test command installs, also once a hidden control is shown, and Enter in
// any of its edits presses the default button.
#include <QApplication>

#include <dirent.h>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AboutDlg.h"
#include "app/Resource.h"
#include "tests/app/AppFixture.h"
#include "tests/app/TextFit.h"
#include "platform/App.h"
#include "platform/Dialog.h"
#include "platform/DialogDriver.h"
#include "platform/Resources.h"

namespace {

std::vector<int> TemplateIds() {
  std::vector<int> ids;
  if (DIR* dir = opendir((std::string(LUMIVEX_SOURCE_DIR) + "/res").c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name.rfind("dialog_", 0) == 0) ids.push_back(std::stoi(name.substr(7)));
    }
    closedir(dir);
  }
  return ids;
}

void Walk(const std::vector<res::DialogControl>& list, const std::function<void(const res::DialogControl&)>& f) {
  for (const res::DialogControl& c : list) {
    if (c.kind == "row" || c.kind == "group")
      Walk(c.children, f);
    else
      f(c);
  }
}

// A template's dialog as the base class runs it, recording the commands it gets
// and keeping itself open for the test.
class RecordingDlg : public CDialog {
 public:
  explicit RecordingDlg(int id) : CDialog(UINT(id)) {}
  BOOL OnCommand(UINT id, UINT code) override {
    commands.push_back(id);
    (void)code;
    return TRUE;
  }
  std::vector<UINT> commands;
};

class DialogTemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(UseSharedApp()); }
  void TearDown() override { EXPECT_EQ(modal::Unmet(), ""); }
};

TEST_F(DialogTemplatesTest, EveryTemplateIsFound) { EXPECT_GE(TemplateIds().size(), 12u); }

// Shown as built, and then with each hidden control shown in turn (a page of
// a tab dialog coming up), every text fits its control.
TEST_F(DialogTemplatesTest, EveryStaticAndButtonTextFitsItsControl) {
  for (int id : TemplateIds()) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    res::DialogTemplate tmpl;
    ASSERT_TRUE(res::LoadDialog(id, &tmpl));
    std::vector<int> texts, hidden;
    Walk(tmpl.controls, [&](const res::DialogControl& c) {
      if (c.kind == "static" || c.kind == "button" || c.kind == "check" || c.kind == "radio") {
        if (c.id != -1) texts.push_back(c.id);
        if (c.Has("hidden") && c.id != -1) hidden.push_back(c.id);
      }
    });
    auto checkAll = [&](CDialog& dlg, const std::string& state) {
      QWidget* window = dlg.GetWidget();
      for (QWidget* w : window->findChildren<QWidget*>()) {
        const std::string why = WhyNotFitting(w);
        EXPECT_EQ(why, "") << state << ", control " << w->objectName().toStdString();
      }
    };
    {
      CDialog dlg(UINT(id), nullptr);
      ASSERT_TRUE(dlg.Create(UINT(id), nullptr));
      dlg.GetWidget()->show();
      QApplication::processEvents();
      checkAll(dlg, "as built");
      dlg.DestroyWindow();
    }
    for (int shown : hidden) {
      CDialog dlg(UINT(id), nullptr);
      ASSERT_TRUE(dlg.Create(UINT(id), nullptr));
      dlg.GetWidget()->show();
      QApplication::processEvents();
      dlg.GetDlgItem(shown)->ShowWindow(SW_SHOW);
      QApplication::processEvents();
      checkAll(dlg, "with " + std::to_string(shown) + " shown");
      dlg.DestroyWindow();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Enter with the focus in any edit of any dialog, one-line or read-only
// multi-line, sends the default button's command (OK when none is marked).
TEST_F(DialogTemplatesTest, EnterInEveryEditPressesTheDefaultButton) {
  int edits = 0;
  for (int id : TemplateIds()) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    res::DialogTemplate tmpl;
    ASSERT_TRUE(res::LoadDialog(id, &tmpl));
    std::vector<int> ids;
    UINT defaultId = IDOK;
    Walk(tmpl.controls, [&](const res::DialogControl& c) {
      if (c.kind == "edit" && !c.Has("hidden") && !c.Has("disabled") &&
          (!c.Has("multiline") || c.Has("readonly")))
        ids.push_back(c.id);
      if (c.kind == "button" && c.Has("default")) defaultId = UINT(c.id);
    });
    if (ids.empty()) continue;
    RecordingDlg dlg(id);
    modal::ExpectDialog(id, [&](DialogDriver& d) {
      for (int edit : ids) {
        dlg.commands.clear();
        ASSERT_TRUE(d.EnterIn(edit)) << edit;
        EXPECT_EQ(dlg.commands, std::vector<UINT>{defaultId}) << "Enter in " << edit;
        ++edits;
      }
      d.Dialog().EndDialog(IDCANCEL);
    });
    dlg.DoModal();
  }
  EXPECT_GT(edits, 10);
}

// The about box starts with the focus in its read-only information box; Enter
// there closes it with OK, as it does anywhere else in it.
TEST_F(DialogTemplatesTest, EnterInTheAboutBoxsInformationClosesIt) {
  bool sawInfo = false;
  modal::ExpectDialog(IDD_ABOUT, [&](DialogDriver& d) {
    sawInfo = d.Text(IDC_ABOUT_INFO).find("Lumivex") != std::string::npos;
    EXPECT_TRUE(d.EnterIn(IDC_ABOUT_INFO));
    EXPECT_TRUE(d.Ended());
  });
  CAboutDlg about;
  EXPECT_EQ(about.DoModal(), IDOK);
  EXPECT_TRUE(sawInfo);
}

}  // namespace
