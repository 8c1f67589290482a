#pragma once
// Resource and command ids shared by the resources in res/ and the handlers.

constexpr unsigned IDR_MAINFRAME = 128;
constexpr unsigned IDR_HDRTYPE = 136;
constexpr unsigned IDD_ABOUTBOX = 100;
constexpr unsigned IDD_DIALOGBAR = 143;
constexpr unsigned IDW_DIALOGBAR = 13413;

constexpr unsigned IDC_DIALOGBAR_ABOUT = 1541;
constexpr unsigned IDC_DIALOGBAR_OK = 1632;
constexpr unsigned IDC_DIALOGBAR_TEXT = 1633;
constexpr unsigned IDC_ABOUT_INFO = 1630;
constexpr unsigned IDC_ABOUT_WEBPAGE = 1634;

constexpr unsigned ID_INDICATOR_PIXEL = 59145;
constexpr unsigned ID_INDICATOR_X = 59394;
constexpr unsigned ID_INDICATOR_Y = 59395;
constexpr unsigned ID_INDICATOR_COLOUR = 59143;
constexpr unsigned ID_INDICATOR_R = 59396;
constexpr unsigned ID_INDICATOR_G = 59397;
constexpr unsigned ID_INDICATOR_B = 59398;
constexpr unsigned ID_INDICATOR_STOPS = 59144;

constexpr unsigned ID_FILE_REVERT = 32881;
constexpr unsigned ID_FILE_IMPORTRAW = 32872;
constexpr unsigned ID_FILE_IMPORTLDR = 33017;
constexpr unsigned ID_CREATE_CALIBRATE = 32900;
constexpr unsigned ID_CREATE_ASSEMBLEHDR = 32901;
constexpr unsigned ID_CREATE_SPHERICAL = 33048;
constexpr unsigned ID_PLUGINS_RESCAN = 32907;
constexpr unsigned ID_SELECT_WINDOW = 32909;
constexpr unsigned ID_WINDOW_IMAGELIST = 32864;
constexpr unsigned ID_WINDOW_INFO = 32798;
constexpr unsigned ID_WINDOW_POINTEDITOR = 33021;
constexpr unsigned ID_WINDOW_TITLEBAR = 33045;
constexpr unsigned ID_WINDOW_FULLSCREEN = 33044;
constexpr unsigned ID_FILTER_IDENTITY = 32788;
