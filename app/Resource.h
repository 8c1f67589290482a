/*
 * Ties the numbers in the resource data to the names used by code such as the command table and
 * control calls in the raw import dialog. The values fall into bands: resources and dialogs in the
 * low hundreds, template controls almost entirely from 1000 to 1638, commands from 32774 to 33048
 * and status indicators above 59000. Keeping to the bands stops a command from being taken for a
 * control where both arrive as a plain number. Nothing here runs, so a number changed on one side
 * only shows up as a control or command that is not found.
 */
#pragma once
// Every resource, command, control and status-bar id of the program, by name:
// the numbers in res/ are these, and the code uses only the names. The
// platform's stock ids (ID_FILE_OPEN, ID_APP_ABOUT, IDOK, ...) are in
// platform/Types.h. tests/app/ResourceIds_test.cpp checks that every number in
// res/ has a name here or there and that no two names share a value by mistake.
//
// One definition a line, `constexpr unsigned NAME = VALUE;`: the test reads
// this file as text. Control ids are IDC_<dialog>_<control>, where IDD_<dialog>
// is the dialog they belong to; only controls of different dialogs share values.

// ---- resources ----
constexpr unsigned IDR_MAINFRAME = 128;  // main menu bar, accelerators, toolbar, title
// One number stands for resources of several kinds here, as with IDR_MAINFRAME, so renumbering it
// means changing the menu and the strings together.
constexpr unsigned IDR_HDRTYPE = 136;    // the document windows' menu bar and document strings
constexpr unsigned IDR_PLUGINS = 156;    // the Plug-ins popup's fixed part

// ---- icons ----
constexpr unsigned IDI_LOW_CUTOFF = 130;   // the camera-curve plot's low cut-off handle
constexpr unsigned IDI_HIGH_CUTOFF = 131;  // its high cut-off handle
// An icon may have the same number as a dialog because Windows looks a resource up by its type as
// well as its number: 153 is also IDD_SAVE_FORMAT, and the two cut-off icons share 130 and 131
// with IDD_GAMMA and IDD_APPLY_IMAGE.
constexpr unsigned IDI_ANCHOR = 153;       // its scale anchor

// ---- dialogs ----
constexpr unsigned IDD_ABOUT = 100;
constexpr unsigned IDD_CAMERA_CURVE = 102;
constexpr unsigned IDD_GAMMA = 130;
constexpr unsigned IDD_APPLY_IMAGE = 131;
constexpr unsigned IDD_GET_NUMBER = 133;
constexpr unsigned IDD_RAW_SIZE = 135;
constexpr unsigned IDD_EXPOSURE = 136;
constexpr unsigned IDD_GET_TWO_NUMBERS = 139;
constexpr unsigned IDD_PANORAMA = 141;
constexpr unsigned IDD_DIALOGBAR = 143;
constexpr unsigned IDD_RAW_IMPORT = 144;
constexpr unsigned IDD_RESPONSE_CURVE = 146;
constexpr unsigned IDD_ASSEMBLE_HDR = 147;
constexpr unsigned IDD_MATCH_POINTS = 149;
constexpr unsigned IDD_SAVE_FORMAT = 153;
constexpr unsigned IDD_PLUGIN = 157;
constexpr unsigned IDD_SELECT_RANGE = 158;
constexpr unsigned IDD_CALIB_SEQUENCE = 159;
constexpr unsigned IDD_GET_THREE_NUMBERS = 160;
constexpr unsigned IDD_POINTS = 163;
// A menu numbered in the dialogs' run, next to IDD_POINTS, the dialog it serves; a new dialog
// cannot simply take the next number after 163 without the two looking alike.
constexpr unsigned IDR_POINTS_MENU = 164;  // the point editor's menu bar

// The dialog bar's window id in the main frame.
constexpr unsigned IDW_DIALOGBAR = 13413;

// ---- controls, by dialog ----
constexpr unsigned IDC_POINTS_LIST = 1637;
constexpr unsigned IDC_POINTS_DEFAULT = 1638;
// The only template control with a number below 1000. It lies among the dialog numbers but equals
// none of them.
constexpr unsigned IDC_ABOUT_TITLE = 161;
constexpr unsigned IDC_ABOUT_INFO = 1630;
constexpr unsigned IDC_ABOUT_WEBPAGE = 1634;

constexpr unsigned IDC_CAMERA_CURVE_RESET = 1004;
constexpr unsigned IDC_CAMERA_CURVE_BYTE_LABEL = 1007;
constexpr unsigned IDC_CAMERA_CURVE_START = 1008;
constexpr unsigned IDC_CAMERA_CURVE_ITERATIONS = 1009;
constexpr unsigned IDC_CAMERA_CURVE_DRAW_CURVES = 1012;
constexpr unsigned IDC_CAMERA_CURVE_SELECT_SEQUENCE = 1015;
constexpr unsigned IDC_CAMERA_CURVE_SMOOTH = 1018;
constexpr unsigned IDC_CAMERA_CURVE_SAVE = 1019;
constexpr unsigned IDC_CAMERA_CURVE_SMOOTHING = 1022;
// Lies far from the dialog's other controls, which run from 1004 to 1022, so a loop over that run
// misses it.
constexpr unsigned IDC_CAMERA_CURVE_READOUT = 1563;

constexpr unsigned IDC_GAMMA_SLIDER = 1000;
constexpr unsigned IDC_GAMMA_PREVIEW = 1001;
constexpr unsigned IDC_GAMMA_VALUE = 1002;
constexpr unsigned IDC_GAMMA_175 = 1003;
constexpr unsigned IDC_GAMMA_220 = 1004;
// The three preset ids are consecutive but not in order of the figures in their names: 1003, 1004
// and 1005 go with 175, 220 and 100. Code that maps an id to a preset needs a table or a switch,
// not a sorted list.
constexpr unsigned IDC_GAMMA_100 = 1005;

constexpr unsigned IDC_APPLY_IMAGE_PREVIEW = 1001;
constexpr unsigned IDC_APPLY_IMAGE_A = 1004;
constexpr unsigned IDC_APPLY_IMAGE_OPERATION = 1005;
constexpr unsigned IDC_APPLY_IMAGE_B = 1006;
constexpr unsigned IDC_APPLY_IMAGE_C = 1008;
constexpr unsigned IDC_APPLY_IMAGE_D = 1009;
constexpr unsigned IDC_APPLY_IMAGE_TARGET = 1010;

constexpr unsigned IDC_GET_NUMBER_VALUE = 1013;
// The value and label pair 1013 and 1014 returns as the first pair of the three-number dialog, so
// a lookup must go through the right dialog window to reach the right field.
constexpr unsigned IDC_GET_NUMBER_LABEL = 1014;

constexpr unsigned IDC_RAW_SIZE_WIDTH = 1009;
constexpr unsigned IDC_RAW_SIZE_HEIGHT = 1010;
constexpr unsigned IDC_RAW_SIZE_RGB = 1011;
constexpr unsigned IDC_RAW_SIZE_MONO = 1012;
// These five ids, 1009 to 1013, have the same values as their IDC_RAW_IMPORT_ counterparts. Using
// a name from the wrong dialog would therefore work unnoticed until one of the two sets is
// renumbered.
constexpr unsigned IDC_RAW_SIZE_SWAP_BYTES = 1013;

constexpr unsigned IDC_EXPOSURE_PREVIEW = 1001;
constexpr unsigned IDC_EXPOSURE_SLIDER = 1008;
constexpr unsigned IDC_EXPOSURE_STOPS = 1009;
constexpr unsigned IDC_EXPOSURE_STOP_UP = 1010;
constexpr unsigned IDC_EXPOSURE_STOP_DOWN = 1011;
constexpr unsigned IDC_EXPOSURE_ZERO = 1012;
constexpr unsigned IDC_EXPOSURE_THIRD_DOWN = 1013;
// The third-stop pair runs down then up (1013, 1014), while the whole-stop pair runs up then down
// (1010, 1011). A direction worked out as an offset from the first id of a pair would be reversed
// for one of them.
constexpr unsigned IDC_EXPOSURE_THIRD_UP = 1014;
constexpr unsigned IDC_EXPOSURE_MULTIPLIER = 1015;

constexpr unsigned IDC_GET_TWO_NUMBERS_VALUE1 = 1009;
constexpr unsigned IDC_GET_TWO_NUMBERS_VALUE2 = 1010;
constexpr unsigned IDC_GET_TWO_NUMBERS_DESCRIPTION = 1530;
constexpr unsigned IDC_GET_TWO_NUMBERS_LABEL1 = 1531;
// The labels follow the values by a constant offset: 1009 + 522 = 1531 and 1010 + 522 = 1532. The
// three-number dialog pairs its ids differently, so the offset cannot be carried over.
constexpr unsigned IDC_GET_TWO_NUMBERS_LABEL2 = 1532;

// Shares 1541 with IDC_PANORAMA_SOURCE_HEIGHT. That is harmless while the bar and the panorama
// dialog are separate windows, but the two controls could not be put in one window as they are.
constexpr unsigned IDC_DIALOGBAR_ABOUT = 1541;
constexpr unsigned IDC_DIALOGBAR_OK = 1632;
constexpr unsigned IDC_DIALOGBAR_TEXT = 1633;

constexpr unsigned IDC_PANORAMA_TARGET_IMAGE = 1318;
constexpr unsigned IDC_PANORAMA_SOURCE_IMAGE = 1319;
constexpr unsigned IDC_PANORAMA_SOURCE_FORMAT = 1320;
constexpr unsigned IDC_PANORAMA_TARGET_FORMAT = 1321;
constexpr unsigned IDC_PANORAMA_SAMPLES = 1322;
// The three rotation choices are consecutive, 1536 to 1538, and the button for setting the
// rotation follows at 1539. A range over the choices has to stop at IDC_PANORAMA_ROTATION_ANGLES.
constexpr unsigned IDC_PANORAMA_ROTATION_NONE = 1536;
constexpr unsigned IDC_PANORAMA_ROTATION_MATCH_POINTS = 1537;
constexpr unsigned IDC_PANORAMA_ROTATION_ANGLES = 1538;
constexpr unsigned IDC_PANORAMA_SET_ROTATION = 1539;
constexpr unsigned IDC_PANORAMA_SOURCE_WIDTH = 1540;
constexpr unsigned IDC_PANORAMA_SOURCE_HEIGHT = 1541;
constexpr unsigned IDC_PANORAMA_TARGET_WIDTH = 1542;
constexpr unsigned IDC_PANORAMA_TARGET_HEIGHT = 1543;
constexpr unsigned IDC_PANORAMA_BILINEAR = 1544;
constexpr unsigned IDC_PANORAMA_KEEP_ASPECT = 1567;

// The source image and format have the same values, 1319 and 1320, as in the panorama dialog, but
// the match pair, 1323 and 1324, does not follow its target pair, 1318 and 1321.
constexpr unsigned IDC_MATCH_POINTS_SOURCE_IMAGE = 1319;
constexpr unsigned IDC_MATCH_POINTS_SOURCE_FORMAT = 1320;
constexpr unsigned IDC_MATCH_POINTS_MATCH_IMAGE = 1323;
constexpr unsigned IDC_MATCH_POINTS_MATCH_FORMAT = 1324;
// X and Y do not keep one order. The first point of each pair has Y below X (1327 and 1328, 1331
// and 1332), and the second has X below Y (1329 and 1330, 1333 and 1334). Taking Y as X + 1 would
// be right for the second points only, so address each field by name.
constexpr unsigned IDC_MATCH_POINTS_MATCH2_Y = 1330;
constexpr unsigned IDC_MATCH_POINTS_MATCH2_X = 1329;
constexpr unsigned IDC_MATCH_POINTS_MATCH1_Y = 1327;
constexpr unsigned IDC_MATCH_POINTS_MATCH1_X = 1328;
constexpr unsigned IDC_MATCH_POINTS_SOURCE1_Y = 1331;
constexpr unsigned IDC_MATCH_POINTS_SOURCE1_X = 1332;
constexpr unsigned IDC_MATCH_POINTS_SOURCE2_X = 1333;
constexpr unsigned IDC_MATCH_POINTS_SOURCE2_Y = 1334;

constexpr unsigned IDC_RAW_IMPORT_WIDTH = 1009;
constexpr unsigned IDC_RAW_IMPORT_HEIGHT = 1010;
constexpr unsigned IDC_RAW_IMPORT_RGB = 1011;
constexpr unsigned IDC_RAW_IMPORT_MONO = 1012;
constexpr unsigned IDC_RAW_IMPORT_SWAP_BYTES = 1013;
constexpr unsigned IDC_RAW_IMPORT_HEADER_BYTES = 1319;
constexpr unsigned IDC_RAW_IMPORT_GAMMA = 1321;
// The type buttons do not follow the order of m_sampleType. Signed 32 is 1546 but type 3, and
// signed 16 is 1547 but type 1, so subtracting 1545 from the id gives the wrong type. kTypeIds in
// the import dialog holds the mapping and must be kept in step with these names.
constexpr unsigned IDC_RAW_IMPORT_BYTE = 1545;
constexpr unsigned IDC_RAW_IMPORT_SIGNED32 = 1546;
constexpr unsigned IDC_RAW_IMPORT_SIGNED16 = 1547;
constexpr unsigned IDC_RAW_IMPORT_UNSIGNED16 = 1548;
constexpr unsigned IDC_RAW_IMPORT_UNSIGNED32 = 1549;
constexpr unsigned IDC_RAW_IMPORT_FLOAT32 = 1550;
constexpr unsigned IDC_RAW_IMPORT_CALC = 1551;

// The two sequence tables share their table's controls, ids and all.
constexpr unsigned IDC_ASSEMBLE_HDR_CHANNEL_ALL = 1011;
constexpr unsigned IDC_ASSEMBLE_HDR_LOAD = 1013;
constexpr unsigned IDC_ASSEMBLE_HDR_CHANNEL_R = 1020;
constexpr unsigned IDC_ASSEMBLE_HDR_CHANNEL_G = 1021;
constexpr unsigned IDC_ASSEMBLE_HDR_CHANNEL_B = 1022;
// This id, the two limits, the curve button and the curve label have no counterpart in the
// IDC_CALIB_SEQUENCE_ set. Code shared by both tables cannot count on these controls being there.
constexpr unsigned IDC_ASSEMBLE_HDR_CALCULATE = 1320;
constexpr unsigned IDC_ASSEMBLE_HDR_LOWER_LIMIT = 1321;
constexpr unsigned IDC_ASSEMBLE_HDR_UPPER_LIMIT = 1322;
constexpr unsigned IDC_ASSEMBLE_HDR_CHANGE_CURVE = 1323;
constexpr unsigned IDC_ASSEMBLE_HDR_LIST = 1424;
constexpr unsigned IDC_ASSEMBLE_HDR_STEP1 = 1525;
constexpr unsigned IDC_ASSEMBLE_HDR_STEP2 = 1526;
constexpr unsigned IDC_ASSEMBLE_HDR_STEP3 = 1527;
constexpr unsigned IDC_ASSEMBLE_HDR_STEP_CUSTOM = 1528;
constexpr unsigned IDC_ASSEMBLE_HDR_CELL_EDITOR = 1624;
constexpr unsigned IDC_ASSEMBLE_HDR_REMOVE = 1625;
constexpr unsigned IDC_ASSEMBLE_HDR_NEXT_CELL = 1626;
constexpr unsigned IDC_ASSEMBLE_HDR_CURVE_LABEL = 1628;

constexpr unsigned IDC_RESPONSE_CURVE_SLIDER = 1000;
constexpr unsigned IDC_RESPONSE_CURVE_PREVIEW = 1001;
constexpr unsigned IDC_RESPONSE_CURVE_GAMMA = 1002;
constexpr unsigned IDC_RESPONSE_CURVE_175 = 1003;
constexpr unsigned IDC_RESPONSE_CURVE_220 = 1004;
// The ids 1000 to 1005 repeat the gamma dialog's block value for value, including the preset order
// 175, 220, 100.
constexpr unsigned IDC_RESPONSE_CURVE_100 = 1005;
constexpr unsigned IDC_RESPONSE_CURVE_FILE = 1319;
constexpr unsigned IDC_RESPONSE_CURVE_BROWSE = 1323;
constexpr unsigned IDC_RESPONSE_CURVE_TAB = 1555;
constexpr unsigned IDC_RESPONSE_CURVE_FILE_LABEL = 1556;
constexpr unsigned IDC_RESPONSE_CURVE_RENORMALISE = 1557;
constexpr unsigned IDC_RESPONSE_CURVE_HELP_TEXT = 1618;

// The format buttons run from RADIANCE to FIM without a gap the chooser does not handle.
constexpr unsigned IDC_SAVE_FORMAT_RADIANCE = 1014;
constexpr unsigned IDC_SAVE_FORMAT_FLOAT_TIFF = 1015;
constexpr unsigned IDC_SAVE_FORMAT_PFM = 1016;
constexpr unsigned IDC_SAVE_FORMAT_BMP = 1017;
constexpr unsigned IDC_SAVE_FORMAT_PPM = 1018;
// Width and height, at 1019 and 1021, lie inside the run of format buttons. The run from 1014 to
// 1026 has 13 values but only 11 formats, so a loop or range test over it has to pass over these
// two.
constexpr unsigned IDC_SAVE_FORMAT_WIDTH = 1019;
constexpr unsigned IDC_SAVE_FORMAT_RAW_FLOAT = 1020;
constexpr unsigned IDC_SAVE_FORMAT_HEIGHT = 1021;
constexpr unsigned IDC_SAVE_FORMAT_TGA = 1022;
constexpr unsigned IDC_SAVE_FORMAT_JPEG = 1023;
constexpr unsigned IDC_SAVE_FORMAT_BYTE_TIFF = 1024;
constexpr unsigned IDC_SAVE_FORMAT_FLX = 1025;
constexpr unsigned IDC_SAVE_FORMAT_FIM = 1026;

// Has the value of IDC_GET_TWO_NUMBERS_DESCRIPTION, which belongs to another dialog. It lies below
// the browse button range that starts at 1568, so the two do not collide within the plug-in
// dialog.
constexpr unsigned IDC_PLUGIN_HELP = 1530;

// The plug-in dialog's option rows are made at run time, so no template holds
// their controls and they carry no IDC_ name.
constexpr unsigned PLUGIN_ROW_CHECK = 13453;         // a flag or selection row's check box
constexpr unsigned PLUGIN_ROW_FIELD = 15354;         // an edit field or drop-down list
constexpr unsigned PLUGIN_ROW_BROWSE_FIRST = 1568;   // row r's browse button is this + r;
// The range is inclusive and covers 50 rows: row 0 has 1568 and row 49 has 1617. It cannot grow in
// place without running into named ids, since 1567 is IDC_PANORAMA_KEEP_ASPECT and 1618 is
// IDC_RESPONSE_CURVE_HELP_TEXT.
constexpr unsigned PLUGIN_ROW_BROWSE_LAST = 1617;    // rows beyond have buttons that do nothing

constexpr unsigned IDC_SELECT_RANGE_WIDTH = 1009;
constexpr unsigned IDC_SELECT_RANGE_HEIGHT = 1010;
constexpr unsigned IDC_SELECT_RANGE_RIGHT = 1321;
constexpr unsigned IDC_SELECT_RANGE_BOTTOM = 1322;
// The four edges are not one block. Right and bottom are 1321 and 1322, while top and left are
// 1619 and 1620 with top first, so they cannot be filled by counting up from one id.
constexpr unsigned IDC_SELECT_RANGE_TOP = 1619;
constexpr unsigned IDC_SELECT_RANGE_LEFT = 1620;
constexpr unsigned IDC_SELECT_RANGE_IGNORE = 1623;

// Each id in this set equals the IDC_ASSEMBLE_HDR_ id with the same ending, for example LIST at
// 1424 in both. This lets one handler serve both tables, so a number changed in one set must be
// changed in the other.
constexpr unsigned IDC_CALIB_SEQUENCE_CHANNEL_ALL = 1011;
constexpr unsigned IDC_CALIB_SEQUENCE_LOAD = 1013;
constexpr unsigned IDC_CALIB_SEQUENCE_CHANNEL_R = 1020;
constexpr unsigned IDC_CALIB_SEQUENCE_CHANNEL_G = 1021;
constexpr unsigned IDC_CALIB_SEQUENCE_CHANNEL_B = 1022;
constexpr unsigned IDC_CALIB_SEQUENCE_LIST = 1424;
constexpr unsigned IDC_CALIB_SEQUENCE_STEP1 = 1525;
constexpr unsigned IDC_CALIB_SEQUENCE_STEP2 = 1526;
constexpr unsigned IDC_CALIB_SEQUENCE_STEP3 = 1527;
constexpr unsigned IDC_CALIB_SEQUENCE_STEP_CUSTOM = 1528;
constexpr unsigned IDC_CALIB_SEQUENCE_CELL_EDITOR = 1624;
constexpr unsigned IDC_CALIB_SEQUENCE_REMOVE = 1625;
constexpr unsigned IDC_CALIB_SEQUENCE_NEXT_CELL = 1626;

// Values and labels alternate: value n is 1013 + 2 * (n - 1) and its label is one higher. For n =
// 3 that gives 1017 and 1018.
constexpr unsigned IDC_GET_THREE_NUMBERS_VALUE1 = 1013;
constexpr unsigned IDC_GET_THREE_NUMBERS_LABEL1 = 1014;
constexpr unsigned IDC_GET_THREE_NUMBERS_VALUE2 = 1015;
constexpr unsigned IDC_GET_THREE_NUMBERS_LABEL2 = 1016;
constexpr unsigned IDC_GET_THREE_NUMBERS_VALUE3 = 1017;
constexpr unsigned IDC_GET_THREE_NUMBERS_LABEL3 = 1018;

// ---- status bar: indicator ids and the panes they fill ----
constexpr unsigned ID_INDICATOR_COLOUR = 59143;
constexpr unsigned ID_INDICATOR_STOPS = 59144;
constexpr unsigned ID_INDICATOR_PIXEL = 59145;
// These five ids are consecutive from 59394 and lie apart from the three at 59143 to 59145. The
// numeric order of the ids is not the order of the panes, so a position must come from StatusPane
// and not from subtracting ids.
constexpr unsigned ID_INDICATOR_X = 59394;
constexpr unsigned ID_INDICATOR_Y = 59395;
constexpr unsigned ID_INDICATOR_R = 59396;
constexpr unsigned ID_INDICATOR_G = 59397;
constexpr unsigned ID_INDICATOR_B = 59398;

// Pane positions, in the order of the main frame's indicator list.
enum StatusPane : int {
  // Positions count from 0 without gaps, so a pane inserted in the frame's list shifts the number
  // of each one after it, and both lists have to change together.
  kPaneMessage = 0,
  kPanePixelLabel = 1,
  kPaneColumn = 2,
  kPaneRow = 3,
  kPaneColourLabel = 4,
  // The colour panes are adjacent, so channel c from 0 to 2 is kPaneRed + c; channel 2 gives 7,
  // which is kPaneBlue.
  kPaneRed = 5,
  kPaneGreen = 6,
  kPaneBlue = 7,
  kPaneExposureZoom = 8,
};

// ---- commands: File ----
constexpr unsigned ID_FILE_EDIT_IN_IMAGE_EDITOR = 32863;
constexpr unsigned ID_FILE_IMPORTRAW = 32872;
constexpr unsigned ID_FILE_REVERT = 32881;
constexpr unsigned ID_FILE_SELECT_SOURCE = 32896;
constexpr unsigned ID_FILE_ACQUIRE = 32897;
constexpr unsigned ID_FILE_IMPORTLDR = 33017;

// ---- commands: Create ----
constexpr unsigned ID_CREATE_CALIBRATE = 32900;
constexpr unsigned ID_CREATE_ASSEMBLEHDR = 32901;
constexpr unsigned ID_CREATE_SPHERICAL = 33048;

// ---- commands: Image ----
constexpr unsigned ID_IMAGE_FLIP_HORIZONTAL = 32774;
constexpr unsigned ID_IMAGE_FLIP_VERTICAL = 32775;
// The quarter turns rise in step: 32776 + k is (k + 1) * 90 degrees, so k = 2 gives 270. The
// arbitrary rotation at 32779 comes straight after and is not part of that rule.
constexpr unsigned ID_IMAGE_ROTATE90 = 32776;
constexpr unsigned ID_IMAGE_ROTATE180 = 32777;
constexpr unsigned ID_IMAGE_ROTATE270 = 32778;
constexpr unsigned ID_IMAGE_ROTATE_ARBITRARY = 32779;
constexpr unsigned ID_IMAGE_CALCULATE = 32836;
constexpr unsigned ID_IMAGE_DUPLICATE = 32837;
constexpr unsigned ID_IMAGE_DCT = 32844;
constexpr unsigned ID_IMAGE_IDCT = 32845;
constexpr unsigned ID_IMAGE_CROP = 32869;
constexpr unsigned ID_IMAGE_PAN_WRAP = 32875;
constexpr unsigned ID_IMAGE_TEST = 32898;

constexpr unsigned ID_SIZE_EXPAND_POINT_SAMPLED = 32812;
constexpr unsigned ID_SIZE_REDUCE = 32813;
constexpr unsigned ID_SIZE_HALF = 32840;
constexpr unsigned ID_SIZE_DOUBLE = 32841;
constexpr unsigned ID_SIZE_HALF_X = 32852;
constexpr unsigned ID_SIZE_HALF_Y = 32853;
constexpr unsigned ID_SIZE_SCALE_BICUBIC = 32892;
constexpr unsigned ID_SIZE_SCALE_BILINEAR = 32893;
// The size commands are scattered from 32812 to 33018 with commands of other menus between them,
// so each needs its own table entry and not a range.
constexpr unsigned ID_SIZE_ARBITRARY = 33018;

constexpr unsigned ID_FILTER_IDENTITY = 32788;
constexpr unsigned ID_FILTER_GAUSSIAN_BLUR = 32789;
constexpr unsigned ID_FILTER_X_DERIVATIVE = 32834;
constexpr unsigned ID_FILTER_Y_DERIVATIVE = 32835;
constexpr unsigned ID_FILTER_INTERLACE = 32851;
constexpr unsigned ID_FILTER_HORIZONTAL_MOTION_BLUR = 32854;
constexpr unsigned ID_FILTER_NEIGHBOUR_AVERAGE = 32888;
constexpr unsigned ID_FILTER_GRADIENT = 33020;
constexpr unsigned ID_FILTER_CORNER_DETECT = 33036;
constexpr unsigned ID_FILTER_SMALL_CIRCLE_BLUR = 33041;

constexpr unsigned ID_PANORAMA_CONVERT = 32871;
constexpr unsigned ID_PANORAMA_DIFFUSE_CONVOLVE = 32891;

constexpr unsigned ID_EFFECT_RANDOM = 32791;
constexpr unsigned ID_EFFECT_SEPIA = 32792;
constexpr unsigned ID_EFFECT_VIGNETTE = 32793;
constexpr unsigned ID_EFFECT_QUANTISE = 32846;
constexpr unsigned ID_EFFECT_SIGNED_QUANTISE = 32847;
constexpr unsigned ID_EFFECT_CAMERA_CURVE = 33040;

constexpr unsigned ID_PIXEL_SCALE = 32807;
constexpr unsigned ID_PIXEL_CLAMP_TO_EXPOSURE = 32855;
constexpr unsigned ID_PIXEL_EXPAND_TO_EXPOSURE = 32857;
constexpr unsigned ID_PIXEL_THRESHOLD = 32882;
constexpr unsigned ID_PIXEL_SWAP_BYTE_ORDER = 32899;
constexpr unsigned ID_PIXEL_CLEAR = 33015;
constexpr unsigned ID_PIXEL_WHITE_BALANCE = 33019;

constexpr unsigned ID_INFO_SUM = 32850;
constexpr unsigned ID_INFO_AVERAGE = 33016;

// ---- commands: View ----
constexpr unsigned ID_VIEW_ZOOM_IN = 32781;
constexpr unsigned ID_VIEW_ZOOM_OUT = 32783;
constexpr unsigned ID_VIEW_CENTRE = 32815;
constexpr unsigned ID_VIEW_FIT_WINDOW = 32816;

constexpr unsigned ID_EXPOSURE_STOP_UP = 32784;
constexpr unsigned ID_EXPOSURE_STOP_DOWN = 32785;
constexpr unsigned ID_EXPOSURE_RESET = 32786;
constexpr unsigned ID_EXPOSURE_CUSTOM = 32787;
constexpr unsigned ID_EXPOSURE_TENTH_STOP_UP = 32904;
// The tenth-stop pair is far from the whole-stop commands at 32784 and 32785, but both pairs put
// up before down.
constexpr unsigned ID_EXPOSURE_TENTH_STOP_DOWN = 32905;

constexpr unsigned ID_GAMMA_22 = 32809;
constexpr unsigned ID_GAMMA_175 = 32810;
constexpr unsigned ID_GAMMA_CUSTOM = 32811;
// A range from ID_GAMMA_22 to this id would also take in two size commands, 32812 and 32813, and
// two view commands, 32815 and 32816.
constexpr unsigned ID_GAMMA_10 = 32818;
constexpr unsigned ID_GAMMA_DEFAULT = 32906;

constexpr unsigned ID_NEGATIVE_FLASH = 32821;
constexpr unsigned ID_NEGATIVE_OFFSET_GREY = 32822;
constexpr unsigned ID_NEGATIVE_ABSOLUTE = 32823;
constexpr unsigned ID_NEGATIVE_COMPLEMENTARY = 32832;
constexpr unsigned ID_NEGATIVE_COLOUR = 32833;

constexpr unsigned ID_CHANNEL_RED = 32884;
constexpr unsigned ID_CHANNEL_GREEN = 32885;
constexpr unsigned ID_CHANNEL_BLUE = 32886;
// The single channels come first, at 32884 to 32886, and the all-channels choice is last. In the
// sequence dialogs the all-channels id, 1011, is below the three others, so an index for one set
// does not fit the other.
constexpr unsigned ID_CHANNEL_ALL = 32887;

// ---- commands: Plug-ins ----
constexpr unsigned ID_PLUGINS_RESCAN = 32907;
// One command per plug-in found, in name order; the view handles the range.
constexpr unsigned ID_PLUGIN_FIRST = 32913;
// Inclusive, which leaves room for 33013 - 32913 + 1 = 101 plug-ins. No other command may have a
// number inside the range, or it would be taken for a plug-in. The nearest neighbours are
// ID_SELECT_WINDOW at 32909 and ID_PIXEL_CLEAR at 33015, and the first number free above all the
// commands is 33049.
constexpr unsigned ID_PLUGIN_LAST = 33013;

// ---- commands: Select ----
constexpr unsigned ID_SELECT_ALL = 32799;
constexpr unsigned ID_SELECT_NONE = 32800;
constexpr unsigned ID_SELECT_INVERT = 32801;
constexpr unsigned ID_SELECT_COLOUR_RANGE = 32802;
constexpr unsigned ID_SELECT_FEATHER = 32803;
constexpr unsigned ID_SELECT_GROW = 32804;
constexpr unsigned ID_SELECT_SAVE = 32805;
constexpr unsigned ID_SELECT_LOAD = 32806;
constexpr unsigned ID_SELECT_WINDOW = 32909;
constexpr unsigned ID_DRAW_DASHED = 32873;
constexpr unsigned ID_DRAW_CIRCLE = 32874;
constexpr unsigned ID_CROP_INVERT = 32878;
constexpr unsigned ID_CROP_NONE = 32879;
constexpr unsigned ID_CROP_BLACK = 32880;
// This group mixes three prefixes, and its numbers border on other menus: 32875 is
// ID_IMAGE_PAN_WRAP and 32881 is ID_FILE_REVERT, directly after the drawing and crop runs.
constexpr unsigned ID_SELECT_RESTRICT_TO_IMAGE = 32895;

// ---- commands: Window ----
constexpr unsigned ID_WINDOW_INFO = 32798;
constexpr unsigned ID_WINDOW_IMAGELIST = 32864;
constexpr unsigned ID_WINDOW_POINTEDITOR = 33021;
constexpr unsigned ID_WINDOW_FULLSCREEN = 33044;
constexpr unsigned ID_WINDOW_TITLEBAR = 33045;

// ---- commands: the point editor's menu bar (menu 164) ----
constexpr unsigned ID_POINTS_NEW = 33025;
constexpr unsigned ID_POINTS_LOAD = 33024;
constexpr unsigned ID_POINTS_SAVE = 33035;
constexpr unsigned ID_POINTS_SAVE_ALL = 33023;
constexpr unsigned ID_POINTS_IMPORT = 33046;
constexpr unsigned ID_POINTS_CLOSE = 33026;
constexpr unsigned ID_POINTS_NEW_BAR = 33030;
constexpr unsigned ID_CALC_FIND_LOCAL_MINIMUM = 33042;
constexpr unsigned ID_CALC_FIND_LOCAL_MAXIMUM = 33037;
constexpr unsigned ID_CALC_FIND_LOCAL_GRID = 33039;
constexpr unsigned ID_CALC_FIND_GRID = 33038;
constexpr unsigned ID_CALC_ALIGN_TO_MINIMUM = 33043;
constexpr unsigned ID_CALC_FIND_GRID_CENTRES = 33047;
constexpr unsigned ID_DISPLAY_SHOW_POINTS = 33027;
constexpr unsigned ID_DISPLAY_SHOW_NAMES = 33028;
constexpr unsigned ID_DISPLAY_WIDE_CROSSHAIR = 33033;
constexpr unsigned ID_DISPLAY_MAGNIFY_POINTS = 33032;
// The point editor's commands span 33023 to 33047 but do not own that span. The values 33036,
// 33040, 33041, 33044 and 33045 are filter, effect and window commands, so routing by range would
// send those to the editor as well.
constexpr unsigned ID_DISPLAY_POINT_SIZE = 33031;
