// The Plug-ins menu, the plug-in dialog and a run, as a user meets them: the
// plug-ins go into "plugins" under the folder the editor starts from, the menu
// lists them, an item opens the dialog built from the plug-in's usage and Run
// opens the result as "PluginResult".
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "app/HDRImageView.h"
#include "app/PluginDlg.h"
#include "app/Resource.h"
#include "platform/DialogDriver.h"
#include "platform/Frame.h"
#include "platform/Resources.h"
#include "platform/WindowPlacement.h"
#include "tests/app/AppFixture.h"
#include "tests/app/SaveOnClose.h"
#include "tests/plugins/TestPlugins.h"

namespace {

// Usage with one row of every kind that reads the view or the documents; the
// run prints each argument in brackets, and for a file argument also the
// file's first two bytes, so a test sees what arrived and what was written.
const char kProbeScript[] =
    "#!/bin/sh\n"
    "if [ \"$1\" = --help ]; then\n"
    "  printf 'Probe\\nUSAGE: probe [input.pfm]\\nOPTIONS:\\n-r[sel] Region\\n-img[p] Other image\\n"
    "-in[input=a.pfm] Input file\\n-mode{fast|slow|best} Speed\\n-n[int=3] Count\\n\\n' >&2\n"
    "  exit 0\n"
    "fi\n"
    "for a in \"$@\"; do\n"
    "  printf '[%s]' \"$a\" >&2\n"
    "  case \"$a\" in -img*) head -c 2 \"${a#-img}\" >&2;; /*) head -c 2 \"$a\" >&2;; esac\n"
    "  printf '\\n' >&2\n"
    "done\n";

// The processes whose command line starts with program.
int ProcessesRunning(const std::string& program) {
  int count = 0;
  for (const std::string& pid : testsupport::FolderEntries("/proc")) {
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in("/proc/" + pid + "/cmdline");
    std::string first;
    std::getline(in, first, '\0');
    if (first == program) ++count;
  }
  return count;
}

class PluginsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    savedStartup_ = theApp.m_startupDirectory;
    static int n = 0;
    startup_ = testsupport::TempPath("start" + std::to_string(n++));
    temp_ = startup_ + "-tmp";
    ASSERT_EQ(mkdir(startup_.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((startup_ + "/plugins").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(temp_.c_str(), 0700), 0);
    theApp.m_startupDirectory = startup_;
    // The runs' private folders are made here, so a test sees what is left.
    const char* tmp = std::getenv("TMPDIR");
    savedTmp_ = tmp ? tmp : "";
    hadTmp_ = tmp != nullptr;
    setenv("TMPDIR", temp_.c_str(), 1);
  }
  void TearDown() override {
    AppTest::TearDown();
    theApp.m_startupDirectory = savedStartup_;
    if (hadTmp_)
      setenv("TMPDIR", savedTmp_.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  std::string Plugin(const std::string& name) const { return startup_ + "/plugins/" + name; }
  // A copy of a test plug-in under another name, as a user would drop it in.
  void Install(const std::string& testPlugin, const std::string& name) {
    ASSERT_EQ(testsupport::RunCommand("cp " + testsupport::ShellQuote(TestPluginPath(testPlugin)) + " " +
                                      testsupport::ShellQuote(Plugin(name))),
              0);
  }
  void InstallScript(const std::string& name, const std::string& text) {
    ASSERT_TRUE(testsupport::WriteFileText(Plugin(name), text));
    ASSERT_EQ(chmod(Plugin(name).c_str(), 0755), 0);
  }
  // The texts and commands of the Plug-ins popup after its fixed part.
  std::vector<std::pair<std::string, UINT>> ListedPlugins() {
    std::vector<std::pair<std::string, UINT>> listed;
    for (const CMenu::Item& it : Frame()->m_pluginMenu.Items())
      if (!it.separator && it.id != ID_PLUGINS_RESCAN) listed.push_back({it.action->iconText().toStdString(), it.id});
    return listed;
  }
  // The popup at the Plug-ins position of bar, or null.
  static CMenu* PluginsPopupOf(CMenu* bar) { return bar->GetSubMenu(5); }

  FloatImage Picture(int w, int h) {
    FloatImage image;
    image.SetSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.rows[y][x] = FloatPixel(0.125f * x, 0.25f * y, 0.5f);
    return image;
  }

  std::string startup_, temp_, savedStartup_, savedTmp_;
  bool hadTmp_ = false;
};

TEST_F(PluginsTest, MenuListsThePluginsInNameOrderInBothBarsAndRescanFindsNewOnes) {
  Install("EchoPlugin", "Tone Map.sh");
  Install("EchoPlugin", "Salt&Pepper.bin");
  Install("InvertPlugin", "Invert");
  ASSERT_TRUE(testsupport::WriteFileText(Plugin("notes.txt"), "not executable"));
  ASSERT_TRUE(Start());
  using Listed = std::vector<std::pair<std::string, UINT>>;
  EXPECT_EQ(ListedPlugins(),
            (Listed{{"Invert", ID_PLUGIN_FIRST}, {"Salt&Pepper", ID_PLUGIN_FIRST + 1}, {"Tone Map", ID_PLUGIN_FIRST + 2}}));
  EXPECT_EQ(Frame()->m_pluginMenu.GetMenuString(0, MF_BYPOSITION), "&重新扫描目录");
  EXPECT_EQ(PluginsPopupOf(Frame()->OwnMenu()), &Frame()->m_pluginMenu);
  EXPECT_EQ(Frame()->OwnMenu()->GetMenuString(5, MF_BYPOSITION), "插件(&P)");

  // Without a document the plug-ins have no view to run on.
  Frame()->UpdateMenuPopup(&Frame()->m_pluginMenu);
  EXPECT_TRUE(Frame()->m_pluginMenu.GetMenuState(ID_PLUGINS_RESCAN, MF_BYCOMMAND) == MF_ENABLED);
  EXPECT_TRUE(Frame()->m_pluginMenu.GetMenuState(ID_PLUGIN_FIRST, MF_BYCOMMAND) & MF_GRAYED);

  // A document window's activation puts the same popup into its bar.
  ASSERT_TRUE(OpenImageDocument(Picture(4, 3), "menu-picture"));
  CMenu* docBar = theApp.m_pDocTemplate->Menu();
  EXPECT_EQ(Frame()->GetMenu(), docBar);
  EXPECT_EQ(PluginsPopupOf(docBar), &Frame()->m_pluginMenu);
  EXPECT_EQ(docBar->GetMenuString(5, MF_BYPOSITION), "插件(&P)") << "Alt+P still opens it";
  Frame()->UpdateMenuPopup(&Frame()->m_pluginMenu);
  EXPECT_EQ(Frame()->m_pluginMenu.GetMenuState(ID_PLUGIN_FIRST, MF_BYCOMMAND), MF_ENABLED);

  // A rescan with the document open refills the one popup: both bars show it.
  Install("EchoPlugin", "Aardvark");
  ASSERT_TRUE(AfxRunCommand(ID_PLUGINS_RESCAN));
  EXPECT_EQ(ListedPlugins(), (Listed{{"Aardvark", ID_PLUGIN_FIRST},
                                     {"Invert", ID_PLUGIN_FIRST + 1},
                                     {"Salt&Pepper", ID_PLUGIN_FIRST + 2},
                                     {"Tone Map", ID_PLUGIN_FIRST + 3}}));
  EXPECT_EQ(PluginsPopupOf(docBar), &Frame()->m_pluginMenu);
  EXPECT_EQ(PluginsPopupOf(Frame()->OwnMenu()), &Frame()->m_pluginMenu);
  // The item, chosen in the document bar, runs the file it was made for, "&"
  // and extension included.
  bool opened = false;
  modal::ExpectDialog(IDD_PLUGIN, [&](DialogDriver& d) {
    opened = true;
    EXPECT_EQ(d.Title(), "执行插件: plugins/Salt&Pepper.bin");
    EXPECT_NE(d.Text(IDC_PLUGIN_HELP).find("Echo test plug-in"), std::string::npos);
    d.Click(IDCANCEL);
  });
  emit PluginsPopupOf(docBar)->Popup()->aboutToShow();
  PluginsPopupOf(docBar)->ActionOf(ID_PLUGIN_FIRST + 2)->trigger();
  EXPECT_TRUE(opened);

  // The last window closed, the frame's bar still lists them.
  ASSERT_TRUE(AfxRunCommand(ID_FILE_CLOSE));
  EXPECT_EQ(Frame()->GetMenu(), Frame()->OwnMenu());
  EXPECT_EQ(PluginsPopupOf(Frame()->OwnMenu())->GetMenuItemCount(), 2 + 4);
}

// Plug-ins that others may rewrite get no item; the editor names them in the
// status bar when it starts and in a box after a rescan.
TEST_F(PluginsTest, PluginsOthersMayChangeAreNamedNotListed) {
  Install("EchoPlugin", "Echo");
  Install("EchoPlugin", "Open.sh");
  ASSERT_EQ(chmod(Plugin("Open.sh").c_str(), 0757), 0);
  ASSERT_TRUE(Start());
  using Listed = std::vector<std::pair<std::string, UINT>>;
  EXPECT_EQ(ListedPlugins(), (Listed{{"Echo", ID_PLUGIN_FIRST}}));
  EXPECT_EQ(Frame()->StatusBar()->GetPaneText(kPaneMessage), "1 个插件没有列出，因为别的用户可以修改它们：Open.sh");
  EXPECT_TRUE(modal::MessageBoxes().empty()) << "no box before the window is up";

  // Made safe, it is listed at the next rescan, which has nothing to report.
  ASSERT_EQ(chmod(Plugin("Open.sh").c_str(), 0755), 0);
  ASSERT_TRUE(AfxRunCommand(ID_PLUGINS_RESCAN));
  EXPECT_EQ(ListedPlugins(), (Listed{{"Echo", ID_PLUGIN_FIRST}, {"Open", ID_PLUGIN_FIRST + 1}}));
  EXPECT_TRUE(modal::MessageBoxes().empty());

  // A folder others may write lists nothing; the box names every file.
  ASSERT_EQ(chmod((startup_ + "/plugins").c_str(), 0777), 0);
  modal::ExpectMessageBox(IDOK);
  ASSERT_TRUE(AfxRunCommand(ID_PLUGINS_RESCAN));
  EXPECT_TRUE(ListedPlugins().empty());
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  const std::string text = modal::MessageBoxes()[0].text;
  EXPECT_EQ(text.rfind("以下插件没有列出，因为别的用户可以修改它们：\nEcho（plugins 目录其他用户可写）\nOpen.sh（", 0), 0u)
      << text;
  ASSERT_EQ(chmod((startup_ + "/plugins").c_str(), 0700), 0);
}

// Listed when it was safe, changed since: choosing it runs nothing.
TEST_F(PluginsTest, PluginOpenedToOthersAfterTheScanIsNotRun) {
  Install("EchoPlugin", "Echo");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(OpenImageDocument(Picture(4, 3), "changed-picture"));
  ASSERT_EQ(chmod(Plugin("Echo").c_str(), 0757), 0);
  modal::ExpectMessageBox(IDOK);
  ASSERT_TRUE(AfxRunCommand(ID_PLUGIN_FIRST));
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].text.rfind("插件 Echo 没有运行，因为别的用户可以修改它（其他用户可写）。\n", 0), 0u)
      << modal::MessageBoxes()[0].text;
  // Made safe again, the same item opens the dialog.
  ASSERT_EQ(chmod(Plugin("Echo").c_str(), 0755), 0);
  bool opened = false;
  modal::ExpectDialog(IDD_PLUGIN, [&](DialogDriver& d) {
    opened = true;
    d.Click(IDCANCEL);
  });
  ASSERT_TRUE(AfxRunCommand(ID_PLUGIN_FIRST));
  EXPECT_TRUE(opened);
}

TEST_F(PluginsTest, WithoutAPluginsFolderThePopupHoldsOnlyItsFixedPart) {
  ASSERT_EQ(rmdir((startup_ + "/plugins").c_str()), 0);
  ASSERT_TRUE(Start());
  EXPECT_EQ(Frame()->m_pluginMenu.GetMenuItemCount(), 2);
  EXPECT_TRUE(ListedPlugins().empty());
}

// The echo plug-in's rows, and what Run passes: an option value full of shell
// syntax arrives as one argument, byte for byte.
TEST_F(PluginsTest, EchoPluginRowsAndItsArgumentsAsTyped) {
  Install("EchoPlugin", "Echo");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(OpenImageDocument(Picture(4, 3), "echo-picture"));
  const int windows = WindowCount();
  modal::ExpectDialog(IDD_PLUGIN, [&](DialogDriver& d) {
    auto& dlg = d.As<CPluginDlg>();
    ASSERT_EQ(dlg.m_rowControls.size(), 2u);
    CRect r;
    // -s[s] Any text: an edit field and its label.
    dlg.m_rowControls[0].GetWindowRect(&r);
    EXPECT_EQ(r, CRect(16, 150, 300, 174));
    EXPECT_EQ(dlg.m_rowControls[0].GetWindowText(), "");
    // -v Verbose output: a check box with the description.
    dlg.m_rowControls[1].GetWindowRect(&r);
    EXPECT_EQ(r, CRect(284, 182, 800, 206));
    EXPECT_EQ(dlg.m_rowControls[1].GetWindowText(), "Verbose output");
    EXPECT_FALSE(dlg.m_usage.takesInput || dlg.m_usage.producesOutput);
    // The buttons go below the rows.
    dlg.m_runButton.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(16, 214, 316, 270));
    dlg.m_closeButton.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(320, 214, 486, 270));
    EXPECT_EQ(dlg.m_contentHeight, 32 * 4 + 158);

    dlg.m_rowControls[0].SetWindowText("\"; rm -rf x; \"");
    dlg.m_rowControls[1].SetCheck(BST_CHECKED);
    modal::ExpectMessageBox(IDOK);
    d.Click(IDOK);
    ASSERT_EQ(modal::MessageBoxes().size(), 1u);
    EXPECT_EQ(modal::MessageBoxes()[0].caption, "Success");
    EXPECT_EQ(modal::MessageBoxes()[0].text, "2\n[-s\"; rm -rf x; \"]\n[-v]\n");
    EXPECT_FALSE(d.Ended()) << "Run leaves the dialog open";
    d.Click(IDCANCEL);
  });
  ASSERT_TRUE(AfxRunCommand(ID_PLUGIN_FIRST));
  EXPECT_EQ(WindowCount(), windows) << "no output declared: no result window";
}

// The selection row, an image row, a file row with its browse button, a choice
// list and an int row, read from the view and the open documents.
TEST_F(PluginsTest, ProbeRowsPassTheSelectionImagesFilesAndChoices) {
  InstallScript("Probe", kProbeScript);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(OpenImageDocument(Picture(3, 2), "other"));
  ASSERT_TRUE(OpenImageDocument(Picture(640, 480), "big"));
  auto* view = static_cast<CHDRImageView*>(Frame()->GetActiveView());
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->HasSelection());
  const std::string chosen = testsupport::TempPath("chosen.pfm");
  std::string firstRun, secondRun;
  modal::ExpectDialog(IDD_PLUGIN, [&](DialogDriver& d) {
    auto& dlg = d.As<CPluginDlg>();
    ASSERT_EQ(dlg.m_rowControls.size(), 5u);
    EXPECT_TRUE(dlg.m_usage.takesInput);
    EXPECT_EQ(dlg.m_rowControls[0].GetCheck(), BST_CHECKED) << "the selection starts ticked";
    CControl& images = dlg.m_rowControls[1];
    ASSERT_EQ(images.GetCount(), 3);
    EXPECT_EQ(images.GetItemText(0), "");
    EXPECT_EQ(images.GetItemText(1), "other.pfm");
    EXPECT_EQ(images.GetCurSel(), 0);
    EXPECT_EQ(dlg.m_rowControls[2].GetWindowText(), "a.pfm");
    EXPECT_EQ(dlg.m_rowControls[3].GetCount(), 3);
    EXPECT_EQ(dlg.m_rowControls[4].GetWindowText(), "3");

    // Untouched rows: the whole image for the selection, defaults as typed.
    modal::ExpectMessageBox(IDOK);
    d.Click(IDOK);
    firstRun = modal::MessageBoxes().back().text;

    // Browse fills the file row; the image and choice rows pass their picks.
    modal::ExpectFileDialog({chosen});
    ASSERT_TRUE(d.Click(PLUGIN_ROW_BROWSE_FIRST + 2));
    ASSERT_EQ(modal::FileDialogs().size(), 1u);
    EXPECT_TRUE(modal::FileDialogs()[0].open);
    EXPECT_EQ(modal::FileDialogs()[0].flags, OFN_EXPLORER | OFN_FILEMUSTEXIST);
    EXPECT_EQ(dlg.m_rowControls[2].GetWindowText(), chosen);
    images.SetCurSel(1);
    dlg.m_rowControls[3].SetCurSel(2);
    dlg.m_rowControls[4].SetWindowText("");
    view->m_selection.active = true;
    view->m_selection.corners = SelectionCorners{10, 20, 30, 40};
    modal::ExpectMessageBox(IDOK);
    d.Click(IDOK);
    secondRun = modal::MessageBoxes().back().text;
    d.Click(IDCANCEL);
  });
  ASSERT_TRUE(AfxRunCommand(ID_PLUGIN_FIRST));
  const std::vector<std::string> first = testsupport::TextLines(firstRun);
  ASSERT_EQ(first.size(), 4u) << firstRun;
  // The input file is the current image, by its full path in the run's folder.
  EXPECT_EQ(first[0].substr(0, temp_.size() + 2), "[" + temp_ + "/");
  const std::string input = "/LumivexTempOutFile.pfm]PF";
  EXPECT_EQ(first[0].substr(first[0].size() - input.size()), input);
  EXPECT_EQ(first[1], "[-r0,0,639,479]");
  EXPECT_EQ(first[2], "[-ina.pfm]");
  EXPECT_EQ(first[3], "[-n3]");
  const std::vector<std::string> second = testsupport::TextLines(secondRun);
  ASSERT_EQ(second.size(), 5u) << secondRun;
  EXPECT_EQ(second[1], "[-r10,20,30,40]");
  const std::string numbered = "/LumivexTempOutFile000.pfm]PF";
  EXPECT_EQ(second[2].substr(second[2].size() - numbered.size()), numbered) << "written before the run";
  EXPECT_EQ(second[3], "[-in" + chosen + "]");
  EXPECT_EQ(second[4], "[-modebest]");
  EXPECT_TRUE(testsupport::FolderEntries(temp_).empty()) << "the runs' folders are gone";
}

// Tried as a new user would: the inverting plug-in dropped into the folder,
// the editor started, a picture opened and the plug-in run from its menu item.
TEST_F(PluginsTest, NewUserRunsTheInvertingPluginAndGetsPluginResult) {
  Install("InvertPlugin", "Invert");
  const std::string picture = WriteHdr("new-user.hdr", 5, 4);
  ASSERT_TRUE(Start({picture}));
  ASSERT_EQ(WindowCount(), 1);
  CHDRDoc* source = ActiveDoc();
  ASSERT_TRUE(source && !source->m_image->IsEmpty());
  const FloatImage original = *source->m_image;
  ASSERT_EQ(ListedPlugins(), (std::vector<std::pair<std::string, UINT>>{{"Invert", ID_PLUGIN_FIRST}}));
  EXPECT_EQ(PluginsPopupOf(Frame()->GetMenu()), &Frame()->m_pluginMenu);

  modal::ExpectDialog(IDD_PLUGIN, [&](DialogDriver& d) {
    auto& dlg = d.As<CPluginDlg>();
    EXPECT_NE(d.Text(IDC_PLUGIN_HELP).find("USAGE: InvertPlugin [input.pfm] [output.pfm]"), std::string::npos);
    ASSERT_EQ(dlg.m_rowControls.size(), 1u);
    EXPECT_EQ(dlg.m_rowControls[0].GetWindowText(), "1");
    modal::ExpectMessageBox(IDOK);
    d.Enter();  // Run is the default button
    d.Click(IDCANCEL);
  });
  ASSERT_TRUE(AfxRunCommand(ID_PLUGIN_FIRST));
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].caption, "Success");
  EXPECT_EQ(modal::MessageBoxes()[0].text, "inverted\n");

  ASSERT_EQ(WindowCount(), 2);
  CHDRDoc* result = ActiveDoc();
  ASSERT_TRUE(result && result != source);
  EXPECT_EQ(result->GetTitle(), "PluginResult");
  EXPECT_EQ(result->GetPathName(), "");
  ASSERT_EQ(result->m_image->width, original.width);
  ASSERT_EQ(result->m_image->height, original.height);
  for (int y = 0; y < original.height; ++y)
    for (int x = 0; x < original.width; ++x) {
      const FloatPixel& in = original.rows[y][x];
      const FloatPixel& out = result->m_image->rows[y][x];
      EXPECT_EQ(out.r, 1.0f - in.r) << x << "," << y;
      EXPECT_EQ(out.g, 1.0f - in.g) << x << "," << y;
      EXPECT_EQ(out.b, 1.0f - in.b) << x << "," << y;
    }
  EXPECT_TRUE(testsupport::FolderEntries(temp_).empty());
  // The result exists nowhere else: closing it asks, and Yes writes it.
  EXPECT_EQ(saveonclose::CloseAnswerYesAndSave(result, "plugin-save"), "PluginResult.hdr");
  ASSERT_EQ(ActiveDoc(), source);

  // A second plug-in dropped in later shows after a rescan and runs.
  Install("EchoPlugin", "Echo");
  ASSERT_TRUE(AfxRunCommand(ID_PLUGINS_RESCAN));
  ASSERT_EQ(ListedPlugins(), (std::vector<std::pair<std::string, UINT>>{{"Echo", ID_PLUGIN_FIRST},
                                                                         {"Invert", ID_PLUGIN_FIRST + 1}}));
  modal::ExpectDialog(IDD_PLUGIN, [&](DialogDriver& d) {
    EXPECT_EQ(d.Title(), "执行插件: plugins/Echo");
    modal::ExpectMessageBox(IDOK);
    d.Click(IDOK);
    d.Click(IDCANCEL);
  });
  ASSERT_TRUE(AfxRunCommand(ID_PLUGIN_FIRST));
  EXPECT_EQ(modal::MessageBoxes().back().text, "0\n");
}

// A plug-in that never ends: the usage query gives up after about a second,
// the run after about ten; each says so, and neither leaves a process or a
// temporary file behind.
TEST_F(PluginsTest, HangingPluginIsStoppedAndLeavesNothingBehind) {
  Install("HangPlugin", "Hang");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(OpenImageDocument(Picture(4, 3), "hang-picture"));
  const int windows = WindowCount();
  std::chrono::steady_clock::duration runTime{};
  modal::ExpectDialog(IDD_PLUGIN, [&](DialogDriver& d) {
    auto& dlg = d.As<CPluginDlg>();
    EXPECT_EQ(modal::MessageBoxes().size(), 1u);
    EXPECT_EQ(d.Text(IDC_PLUGIN_HELP), "");
    EXPECT_TRUE(dlg.m_rowControls.empty());
    EXPECT_EQ(ProcessesRunning(Plugin("Hang")), 0);
    modal::ExpectMessageBox(IDOK);
    const auto start = std::chrono::steady_clock::now();
    d.Click(IDOK);
    runTime = std::chrono::steady_clock::now() - start;
    d.Click(IDCANCEL);
  });
  modal::ExpectMessageBox(IDOK);  // the query's, as the dialog opens
  ASSERT_TRUE(AfxRunCommand(ID_PLUGIN_FIRST));
  ASSERT_EQ(modal::MessageBoxes().size(), 2u);
  for (const modal::MessageBoxRecord& box : modal::MessageBoxes()) {
    EXPECT_EQ(box.text, "错误，参数查询时插件不退出");
    EXPECT_EQ(box.caption, "Lumivex");
  }
  EXPECT_GE(runTime, std::chrono::seconds(9)) << "the run waits about ten seconds";
  EXPECT_EQ(ProcessesRunning(Plugin("Hang")), 0) << "the plug-in and what it started are gone";
  EXPECT_TRUE(testsupport::FolderEntries(temp_).empty()) << "no temporary folder or file is left";
  EXPECT_EQ(WindowCount(), windows) << "no result is opened";
}

// A plug-in that cannot be started says so, in the query and in the run, and
// opens nothing.
TEST_F(PluginsTest, PluginThatCannotStartIsReportedAndOpensNoResult) {
  InstallScript("Broken", "#!/nonexistent/interpreter\n");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(OpenImageDocument(Picture(4, 3), "broken-picture"));
  const int windows = WindowCount();
  modal::ExpectDialog(IDD_PLUGIN, [&](DialogDriver& d) {
    EXPECT_EQ(d.Text(IDC_PLUGIN_HELP), "");
    modal::ExpectMessageBox(IDOK);
    d.Click(IDOK);
    d.Click(IDCANCEL);
  });
  modal::ExpectMessageBox(IDOK);
  ASSERT_TRUE(AfxRunCommand(ID_PLUGIN_FIRST));
  ASSERT_EQ(modal::MessageBoxes().size(), 2u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, "Unable to start " + Plugin("Broken") + " --help\n");
  EXPECT_EQ(modal::MessageBoxes()[1].text, "Unable to start " + Plugin("Broken") + "\n");
  EXPECT_EQ(WindowCount(), windows);
}

// Many rows: the window grows only as far as the screen allows and the rows
// scroll; a window made tall enough again shows them at their places.
TEST_F(PluginsTest, ManyRowsScrollWithinTheScreenHeight) {
  std::string usage = "Many\\nUSAGE: many\\nOPTIONS:\\n";
  for (int i = 0; i < 40; ++i) usage += "-o" + std::to_string(i) + " Option " + std::to_string(i) + "\\n";
  InstallScript("Many", "#!/bin/sh\nprintf '" + usage + "\\n' >&2\n");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(OpenImageDocument(Picture(4, 3), "many-picture"));
  modal::ExpectDialog(IDD_PLUGIN, [&](DialogDriver& d) {
    auto& dlg = d.As<CPluginDlg>();
    ASSERT_EQ(dlg.m_rowControls.size(), 40u);
    EXPECT_EQ(dlg.m_contentHeight, 32 * 42 + 158);
    const int screen = GetSystemMetrics(SM_CYFULLSCREEN);
    CRect window, client;
    dlg.GetWindowRect(&window);
    EXPECT_EQ(window.top, 5);
    EXPECT_LE(window.bottom, screen - 5 + 1);
    dlg.GetClientRect(&client);
    ASSERT_LT(client.Height(), dlg.m_contentHeight);
    int low = -1, high = -1;
    dlg.GetScrollRange(SB_VERT, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, dlg.m_contentHeight - client.Height());

    CRect row0;
    ASSERT_TRUE(d.Scroll(SB_LINEDOWN));
    dlg.m_rowControls[0].GetWindowRect(&row0);
    EXPECT_EQ(row0.top, 150 - 32);
    ASSERT_TRUE(d.Scroll(SB_BOTTOM));
    EXPECT_EQ(dlg.m_scrollPos, high) << "not past what the bar reaches";
    EXPECT_EQ(dlg.GetScrollPos(SB_VERT), high);
    dlg.m_rowControls[0].GetWindowRect(&row0);
    EXPECT_EQ(row0.top, 150 - high);

    // Tall enough for everything: no bar, and the rows back where they belong.
    d.Resize(600, dlg.m_contentHeight + 20);
    EXPECT_EQ(dlg.m_scrollPos, 0);
    dlg.m_rowControls[0].GetWindowRect(&row0);
    EXPECT_EQ(row0.top, 150);
    CRect help;
    dlg.m_helpText.GetWindowRect(&help);
    EXPECT_EQ(help.right, 600 - 10) << "the help text follows the width";
    d.Click(IDCANCEL);
  });
  ASSERT_TRUE(AfxRunCommand(ID_PLUGIN_FIRST));
}

}  // namespace

// Grown past its template, the dialog still opens on the main window: the
// template's rectangle centred on it, then grown downwards, or up from the
// foot of the screen when it would reach past it.
TEST_F(PluginsTest, AGrownDialogStartsCentredOnTheMainWindow) {
  std::string usage = "Six\\nUSAGE: six\\nOPTIONS:\\n";
  for (int i = 0; i < 6; ++i) usage += "-o" + std::to_string(i) + " Option " + std::to_string(i) + "\\n";
  InstallScript("Six", "#!/bin/sh\nprintf '" + usage + "\\n' >&2\n");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(OpenImageDocument(Picture(4, 3), "six-picture"));
  QWidget* main = Frame()->GetWidget();
  const QRect usable = QGuiApplication::primaryScreen()->availableGeometry();
  const int S = GetSystemMetrics(SM_CYFULLSCREEN);
  const CRect templatePixels = res::DialogUnitsToPixels(CRect(0, 0, 344, 233));
  struct Case {
    const char* what;
    QRect mainAt;
    bool reachesTheFoot;
  };
  const Case cases[] = {
      {"main window in the middle", QRect(50, 40, 700, 600), false},
      {"main window low on the screen", QRect(60, usable.bottom() - 420, 680, 400), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    main->showNormal();
    main->setGeometry(c.mainAt);
    QApplication::processEvents();
    const QRect owner = main->frameGeometry();
    modal::ExpectDialog(IDD_PLUGIN, [&](DialogDriver& d) {
      auto& dlg = d.As<CPluginDlg>();
      ASSERT_EQ(dlg.m_rowControls.size(), 6u);
      CRect window, client;
      dlg.GetWindowRect(&window);
      dlg.GetClientRect(&client);
      EXPECT_GE(client.Height(), dlg.m_contentHeight) << "grown for its rows";
      EXPECT_GT(dlg.m_contentHeight, templatePixels.Height()) << "the template alone is too short";
      // The template's rectangle, frame included, centred on the main window.
      const QSize startFrame =
          QSize(templatePixels.Width(), templatePixels.Height()) + FrameAllowance(dlg.GetWidget());
      const int centredLeft = owner.left() + (owner.width() - startFrame.width()) / 2;
      const int centredTop = owner.top() + (owner.height() - startFrame.height()) / 2;
      EXPECT_EQ(window.left, centredLeft) << "centred across, and kept there";
      if (c.reachesTheFoot) {
        EXPECT_EQ(window.bottom, S - 5 + 1) << "up from the foot of the screen";
        EXPECT_LT(window.top, centredTop);
      } else {
        EXPECT_EQ(window.top, centredTop) << "the centred template's top, grown downwards";
      }
      EXPECT_GE(window.left, usable.left());
      EXPECT_GE(window.top, usable.top());
      EXPECT_LE(window.right, usable.right() + 1);
      EXPECT_LE(window.bottom, usable.bottom() + 1);
      d.Click(IDCANCEL);
    });
    ASSERT_TRUE(AfxRunCommand(ID_PLUGIN_FIRST));
  }
}
