// The whole platform API the program sees: OS/2 Control Program, session
// manager, queues, message facility and Presentation Manager, as the program
// uses them. Every declaration is our own; the backends live in sim/ and host/.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- basic types ----------------------------------------------------------
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using USHORT = std::uint16_t;
using SHORT = std::int16_t;
using UCHAR = std::uint8_t;
using BYTE = std::uint8_t;
using BOOL = ULONG;
using BOOL32 = ULONG;
using APIRET = ULONG;
using ERRORID = ULONG;
using CHAR = char;
using PCHAR = char*;
using PSZ = char*;
using PCSZ = const char*;
using PVOID = void*;
using PPVOID = void**;
using PULONG = ULONG*;
using PBYTE = BYTE*;

using PID = ULONG;
using TID = ULONG;
using HMODULE = ULONG;
using HFILE = ULONG;
using HQUEUE = ULONG;
using HEV = ULONG;
using HAB = ULONG;
using HMQ = ULONG;
using HWND = ULONG;
using HSWITCH = ULONG;
using HPROGRAM = ULONG;
using MPARAM = ULONG;
using PFN = void (*)();

using PPID = PID*;
using PHMODULE = HMODULE*;
using PHFILE = HFILE*;
using PHQUEUE = HQUEUE*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// ---- return codes ---------------------------------------------------------
constexpr APIRET NO_ERROR = 0;
constexpr APIRET ERROR_FILE_NOT_FOUND = 2;
constexpr APIRET ERROR_PATH_NOT_FOUND = 3;
constexpr APIRET ERROR_ACCESS_DENIED = 5;
constexpr APIRET ERROR_INVALID_HANDLE = 6;
constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr APIRET ERROR_INVALID_FUNCTION = 1;
constexpr APIRET ERROR_WRITE_FAULT = 29;
constexpr APIRET ERROR_BAD_LENGTH = 24;
constexpr APIRET ERROR_NOT_SUPPORTED = 50;
constexpr APIRET ERROR_INVALID_PARAMETER = 87;
constexpr APIRET ERROR_OPEN_FAILED = 110;
constexpr APIRET ERROR_BUFFER_OVERFLOW = 111;
constexpr APIRET ERROR_DISK_FULL = 112;
constexpr APIRET ERROR_MOD_NOT_FOUND = 126;
constexpr APIRET ERROR_NEGATIVE_SEEK = 131;
constexpr APIRET ERROR_INVALID_ORDINAL = 182;
constexpr APIRET ERROR_SIGNAL_PENDING = 162;
constexpr APIRET ERROR_INVALID_PROCID = 303;
constexpr APIRET ERROR_MR_MSG_TOO_LONG = 316;
constexpr APIRET ERROR_MR_MID_NOT_FOUND = 317;
constexpr APIRET ERROR_MR_UN_ACC_MSGF = 318;
constexpr APIRET ERROR_QUE_DUPLICATE = 332;
constexpr APIRET ERROR_QUE_INVALID_HANDLE = 337;
constexpr APIRET ERROR_QUE_EMPTY = 342;
constexpr APIRET ERROR_QUE_NAME_NOT_EXIST = 343;
constexpr APIRET ERROR_SMG_START_FAILED = 457;

// ---- process and thread information (DosGetInfoBlocks) -------------------
constexpr ULONG PT_FULLSCREEN = 0;
constexpr ULONG PT_REALMODE = 1;
constexpr ULONG PT_WINDOWABLEVIO = 2;
constexpr ULONG PT_PM = 3;
constexpr ULONG PT_DETACHED = 4;

struct PIB {
    ULONG pib_ulpid;
    ULONG pib_ulppid;
    HMODULE pib_hmte;
    PCHAR pib_pchcmd;  // program name, NUL, argument string, NUL
    PCHAR pib_pchenv;
    ULONG pib_flstatus;
    ULONG pib_ultype;
};
struct TIB {
    ULONG tib_ordinal;
    TID tib_tid;
};
using PPIB = PIB*;
using PTIB = TIB*;

APIRET DosGetInfoBlocks(PTIB* pptib, PPIB* pppib);

// ---- time, sleeping, system values -----------------------------------------
struct DATETIME {
    UCHAR hours;
    UCHAR minutes;
    UCHAR seconds;
    UCHAR hundredths;
    UCHAR day;
    UCHAR month;
    USHORT year;
    SHORT timezone;
    UCHAR weekday;
};
using PDATETIME = DATETIME*;

constexpr ULONG QSV_BOOT_DRIVE = 5;

APIRET DosSleep(ULONG msec);
APIRET DosGetDateTime(PDATETIME pdt);
APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);

// ---- modules ----------------------------------------------------------------
APIRET DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch);
// Not an OS/2 call: the further names of the process of a module handle, by
// `index` from 0, spelled as module names are: the name it was started by,
// the applet of a multi-call binary, the script that it runs as an
// interpreter; ERROR_FILE_NOT_FOUND past the last.
APIRET DosQueryModuleAlias(HMODULE hmod, ULONG index, ULONG cbName, PCHAR pch);
APIRET DosQueryModuleHandle(PCSZ pszModname, PHMODULE phmod);
APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN* ppfn);
APIRET DosLoadModule(PSZ pszObject, ULONG cbObject, PCSZ pszModname, PHMODULE phmod);
APIRET DosFreeModule(HMODULE hmod);

// ---- process-status service (found through DosQueryProcAddr in DOSCALLS) --
constexpr ULONG ORD_DOSQUERYSYSSTATE = 368;
constexpr ULONG ORD_DOSQPROCSTATUS16 = 154;
constexpr ULONG QS_PROCESS = 0x0001;
constexpr ULONG QS_SEMAPHORE = 0x0002;
constexpr ULONG QS_MTE = 0x0004;
constexpr ULONG QS_FILESYS = 0x0010;
constexpr ULONG QS_RECTYPE_PROCESS = 1;
constexpr ULONG QS_RECTYPE_END = 3;
// Not OS/2: a status service of this layer that returns ERROR_BUFFER_OVERFLOW
// may leave this tag and then the size it needs as the buffer's first two
// ULONGs, so that the caller grows the buffer once.
constexpr ULONG QS_SIZE_NEEDED_TAG = 0x455A4953;

#pragma pack(push, 1)
// One thread of a process; the records of a process follow it, 28 bytes each.
struct QSTREC {
    ULONG RecType;
    ULONG tid;
    ULONG priority;
    ULONG state;
    ULONG sysTime;
    ULONG userTime;
    ULONG reserved;
};
// One process; RecType QS_RECTYPE_END marks the end of the list.
struct QSPREC {
    ULONG RecType;
    QSTREC* pThrdRec;
    ULONG pid;  // OS/2 holds 16 bits; the simulated system writes no more, the
                // host writes Linux pids whole so that lookups by pid stay right
    ULONG ppid;
    ULONG type;
    ULONG stat;
    ULONG sgid;  // the session (screen group) it runs in; 0 when not told
    USHORT hMte;
    USHORT cTCB;
};
struct QSPTRREC {
    PVOID pGlobalRec;
    QSPREC* pProcRec;
};
#pragma pack(pop)
static_assert(sizeof(QSTREC) == 28);

using PFN_DOSQUERYSYSSTATE = APIRET (*)(ULONG entityList, ULONG entityLevel, PID pid, TID tid,
                                        PVOID pDataBuf, ULONG cbBuf);
using PFN_DOSQPROCSTATUS16 = USHORT (*)(PVOID pBuf, USHORT cbBuf);

// ---- processes ----------------------------------------------------------------
constexpr ULONG DKP_PROCESSTREE = 0;
constexpr ULONG DKP_PROCESS = 1;

APIRET DosKillProcess(ULONG action, PID pid);

// ---- files and devices ------------------------------------------------------
constexpr ULONG FILE_NORMAL = 0x0000;
constexpr ULONG FILE_SYSTEM = 0x0004;
constexpr ULONG OPEN_ACTION_FAIL_IF_NEW = 0x0000;
constexpr ULONG OPEN_ACTION_OPEN_IF_EXISTS = 0x0001;
constexpr ULONG OPEN_ACCESS_READONLY = 0x0000;
constexpr ULONG OPEN_SHARE_DENYNONE = 0x0040;
constexpr ULONG OPEN_FLAGS_NOINHERIT = 0x0080;
constexpr ULONG FILE_BEGIN = 0;
constexpr ULONG FILE_CURRENT = 1;
constexpr ULONG FILE_END = 2;
constexpr HFILE HF_STDOUT = 1;
constexpr HFILE HF_STDERR = 2;

struct EAOP2;
using PEAOP2 = EAOP2*;

APIRET DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
               ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2);
APIRET DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
APIRET DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual);
APIRET DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
APIRET DosClose(HFILE hFile);
APIRET DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams, ULONG cbParmLenMax,
                   PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax, PULONG pcbDataLen);

// ---- national language support -----------------------------------------------
struct COUNTRYCODE {
    ULONG country;
    ULONG codepage;
};
using PCOUNTRYCODE = COUNTRYCODE*;

APIRET DosMapCase(ULONG cb, PCOUNTRYCODE pcc, PCHAR pch);

// ---- message facility -----------------------------------------------------------
APIRET DosGetMessage(PCHAR* pTable, ULONG cTable, PCHAR pBuf, ULONG cbBuf, ULONG msgnumber,
                     PCSZ pszFile, PULONG pcbMsg);

// ---- sessions and queues ----------------------------------------------------------
constexpr USHORT SSF_RELATED_INDEPENDENT = 0;
constexpr USHORT SSF_RELATED_CHILD = 1;
constexpr USHORT SSF_FGBG_FORE = 0;
constexpr USHORT SSF_FGBG_BACK = 1;
constexpr USHORT SSF_INHERTOPT_SHELL = 0;
constexpr USHORT SSF_INHERTOPT_PARENT = 1;
constexpr USHORT SSF_TYPE_DEFAULT = 0;
constexpr USHORT SSF_TYPE_FULLSCREEN = 1;
constexpr USHORT SSF_TYPE_WINDOWABLEVIO = 2;
constexpr USHORT SSF_TYPE_PM = 3;
constexpr ULONG QUE_FIFO = 0;
constexpr BOOL32 DCWW_WAIT = 0;
constexpr BOOL32 DCWW_NOWAIT = 1;

struct STARTDATA {
    USHORT Length;
    USHORT Related;
    USHORT FgBg;
    USHORT TraceOpt;
    PSZ PgmTitle;
    PSZ PgmName;
    PSZ PgmInputs;
    PSZ TermQ;
    PSZ Environment;
    USHORT InheritOpt;
    USHORT SessionType;
    PSZ IconFile;
    ULONG PgmHandle;
    USHORT PgmControl;
    USHORT InitXPos;
    USHORT InitYPos;
    USHORT InitXSize;
    USHORT InitYSize;
    USHORT Reserved;
    PSZ ObjectBuffer;
    ULONG ObjectBuffLen;
};
using PSTARTDATA = STARTDATA*;

struct REQUESTDATA {
    PID pid;
    ULONG ulData;
};
using PREQUESTDATA = REQUESTDATA*;

// The termination notice that a child session's end writes to its TermQ.
struct TERMNOTICE {
    USHORT sessionId;
    USHORT reserved;
    ULONG resultCode;
};

APIRET DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid);
APIRET DosCreateQueue(PHQUEUE phq, ULONG priority, PCSZ pszName);
APIRET DosReadQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, ULONG element,
                    BOOL32 wait, PBYTE ppriority, HEV hsem);
APIRET DosCloseQueue(HQUEUE hq);

// ---- Presentation Manager: window list, windows, messages ---------------------------
constexpr HWND HWND_DESKTOP = 1;
constexpr HWND HWND_TOP = 3;
constexpr HWND HWND_BOTTOM = 4;

constexpr ULONG SWL_INVISIBLE = 0x01;
constexpr ULONG SWL_GRAYED = 0x02;
constexpr ULONG SWL_VISIBLE = 0x04;
constexpr ULONG SWL_NOTJUMPABLE = 0x01;
constexpr ULONG SWL_JUMPABLE = 0x02;

constexpr ULONG PROG_DEFAULT = 0;
constexpr ULONG PROG_FULLSCREEN = 1;
constexpr ULONG PROG_WINDOWABLEVIO = 2;
constexpr ULONG PROG_PM = 3;
constexpr ULONG PROG_VDM = 4;
constexpr ULONG PROG_WINDOWEDVDM = 7;

constexpr ULONG MAXNAMEL = 60;

struct SWCNTRL {
    HWND hwnd;
    HWND hwndIcon;
    HPROGRAM hprog;
    PID idProcess;
    ULONG idSession;
    ULONG uchVisibility;
    ULONG fbJump;
    CHAR szSwtitle[MAXNAMEL + 4];
    ULONG bProgType;
};
struct SWENTRY {
    HSWITCH hswitch;
    SWCNTRL swctl;
};
struct SWBLOCK {
    ULONG cswentry;
    SWENTRY aswentry[1];
};
using PSWCNTRL = SWCNTRL*;
using PSWENTRY = SWENTRY*;
using PSWBLOCK = SWBLOCK*;
static_assert(sizeof(SWENTRY) == 100 && sizeof(SWBLOCK) == 104);

constexpr ULONG SWP_SIZE = 0x0001;
constexpr ULONG SWP_MOVE = 0x0002;
constexpr ULONG SWP_ZORDER = 0x0004;
constexpr ULONG SWP_SHOW = 0x0008;
constexpr ULONG SWP_HIDE = 0x0010;
constexpr ULONG SWP_ACTIVATE = 0x0080;
constexpr ULONG SWP_MINIMIZE = 0x0400;
constexpr ULONG SWP_MAXIMIZE = 0x0800;
constexpr ULONG SWP_RESTORE = 0x1000;

struct SWP {
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
};
using PSWP = SWP*;

constexpr ULONG FID_CLIENT = 0x8008;
constexpr ULONG WM_SYSCOMMAND = 0x0021;
constexpr ULONG WM_PAINT = 0x0023;
constexpr ULONG WM_QUIT = 0x002A;
constexpr ULONG SC_CLOSE = 0x8004;
constexpr ULONG SC_RESTORE = 0x8008;
constexpr LONG SV_CXSCREEN = 20;
constexpr LONG SV_CYSCREEN = 21;

// The low 16 bits of WinGetLastError are the error code.
constexpr ERRORID PMERR_INVALID_HWND = 0x1001;
constexpr ERRORID PMERR_INVALID_PARAMETER = 0x1208;

HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
ULONG WinQuerySwitchList(HAB hab, PSWBLOCK pswblk, ULONG usDataLength);
// Not an OS/2 call: the whole title of the entry `hswitch` of the last
// WinQuerySwitchList, of which szSwtitle holds only what fits. Its length;
// at most cbTitle - 1 bytes of it and a NUL are written to pszTitle (when
// cbTitle is not 0). 0 when the system keeps no title beyond the entry's.
ULONG WinQuerySwitchTitle(HSWITCH hswitch, ULONG cbTitle, PCHAR pszTitle);
// Not OS/2 calls: what the desktops of today keep about a frame window beyond
// PM's SWP. The workspace counts from 1 as a pager shows it.
constexpr LONG WKS_NONE = -1;  // the desktop has no workspaces
constexpr LONG WKS_ALL = 0;    // the window is on every workspace
struct WINSTATE {
    LONG lWorkspace;
    BOOL fFocused;
    BOOL fFullscreen;
    BOOL fAbove;
};
using PWINSTATE = WINSTATE*;
// Not an OS/2 call: application name number `index` of the frame (0 the one
// the desktop shows first, 1... further names such as the X instance beside
// its class). Its length, written as WinQuerySwitchTitle writes the title; 0
// when the frame has no such name.
ULONG WinQueryWindowApp(HWND hwnd, ULONG index, ULONG cbApp, PCHAR pszApp);
// Not an OS/2 call: the frame's WINSTATE; false with the error set when the
// frame is unknown, or ERROR_NOT_SUPPORTED when the desktop cannot tell.
BOOL WinQueryWindowState(HWND hwnd, PWINSTATE pws);
constexpr ULONG WST_WORKSPACE = 1;
constexpr ULONG WST_FULLSCREEN = 2;
constexpr ULONG WST_ABOVE = 3;
// Not an OS/2 call: moves the frame to workspace `value` (WST_WORKSPACE), or
// sets full screen or above the others on (1) or off (0), and reads the
// change back. 0; ERROR_INVALID_PARAMETER for a workspace that does not
// exist; ERROR_NOT_SUPPORTED when the desktop has no means for it; else the
// PM error of a change that did not happen.
APIRET WinSetWindowState(HWND hwnd, ULONG what, LONG value);
ERRORID WinGetLastError(HAB hab);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinFocusChange(HWND hwndDesktop, HWND hwndNewFocus, ULONG flFocusChange);
ULONG WinChangeSwitchEntry(HSWITCH hswitch, PSWCNTRL pswctl);
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
