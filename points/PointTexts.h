#pragma once
// Every text the point editor shows: its window, menu, columns, questions and
// messages. One home, so the window and the commands cannot drift apart.

namespace pointtexts {

// The window and its list.
inline constexpr const char kWindowCaption[] = "点";
inline constexpr const char kDefaultButton[] = "默认按钮";
inline constexpr const char kColumnPoint[] = "Point";
inline constexpr const char kColumnX[] = "X";
inline constexpr const char kColumnY[] = "Y";
inline constexpr int kColumnPointWidth = 80;
inline constexpr int kColumnXWidth = 60;
inline constexpr int kColumnYWidth = 60;

// Menu 164.
inline constexpr const char kMenuPoints[] = "点(&P)";
inline constexpr const char kMenuNewPoint[] = "&新建点";
inline constexpr const char kMenuLoad[] = "&载入";
inline constexpr const char kMenuSave[] = "&保存";
inline constexpr const char kMenuSaveAll[] = "保存&所有";
inline constexpr const char kMenuImport[] = "&导入...";
inline constexpr const char kMenuClose[] = "&关闭";
inline constexpr const char kMenuCalc[] = "Calc(&C)";
inline constexpr const char kMenuFindLocalMinimum[] = "查找&局部最小值";
inline constexpr const char kMenuFindLocalMaximum[] = "查找&局部最大值";
inline constexpr const char kMenuFindLocalGrid[] = "查找局部网格";
inline constexpr const char kMenuFindGrid[] = "查找&网格";
inline constexpr const char kMenuAlignToMinimum[] = "&对齐为最小";
inline constexpr const char kMenuFindGridCentres[] = "查找中心网格";
inline constexpr const char kMenuDisplay[] = "显示(&D)";
inline constexpr const char kMenuShowPoints[] = "显&示点";
inline constexpr const char kMenuShowNames[] = "显示&名称";
inline constexpr const char kMenuWideCrosshair[] = "&广角十字线";
inline constexpr const char kMenuMagnifyPoints[] = "&放大点";
inline constexpr const char kMenuPointSize[] = "&点大小...";
inline constexpr const char kMenuBarNew[] = "新建(&N)";

// The point size prompt.
inline constexpr const char kPointSizeTitle[] = "Point Size";
inline constexpr const char kPointSizeLabel[] = "Radius (Pixels)";

// Questions (Yes and No unless said otherwise; the caption is the application's
// title where none is given).
inline constexpr const char kAskDeleteSelected[] = "删除选定的点吗？";
inline constexpr const char kAskModifySelected[] = "修改选定点？";
inline constexpr const char kAskGridCentres[] = "这个动作会删除所有现有的点.继续吗？";
inline constexpr const char kGridCentresCaption[] = "网格中心";
// Yes, No and Cancel, captioned kWarningCaption.
inline constexpr const char kAskSaveBeforeLoad[] = "目前的点都被丢弃.\n你想先保存它们吗？";
inline constexpr const char kAskOverwriteOnImport[] = "覆盖重复点吗？";
inline constexpr const char kWarningCaption[] = "警告";

// Messages.
inline constexpr const char kNoActiveDocument[] = "错误，没有活动文档";
inline constexpr const char kSelectFourPoints[] =
    "你必须选择4点周围的一个单一的方格.\n列表中选定的第一个点，将成为原点.";
inline constexpr const char kSeedWithoutPosition[] = "在当前文档中定义错误，不点";
inline constexpr const char kSeedsNotASquare[] = "选定的4点不构成一个方格（三点共线或两点重合）.";
// Captioned by the title's line from its opening quote.
inline constexpr const char kDocumentNotOpen[] = "警告，文档目前没有打开.\n点将被丢弃.";
inline constexpr const char kLoadError[] = "加载文件出错";

// The file dialogs.
inline constexpr const char kPointsFileExtension[] = "m";
inline constexpr const char kPointsFileName[] = "points.m";
inline constexpr const char kPointsFileFilter[] = "Matlab Files (*.m)|*.m|All Files (*.*)|*.*||";

}  // namespace pointtexts
