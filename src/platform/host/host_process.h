// The process half of the host backend: the entries each of its files serves,
// and what those files share.
#pragma once

#include <string>
#include <vector>

#include "platform/common/ascii_name.h"
#include "platform/common/national_languages.h"
#include "platform/os2.h"

// Module handles outside the 16 bits of a process record, so they never meet
// a handle of a process's executable.
constexpr HMODULE kHostSelfModule = 0x10000;
constexpr HMODULE kHostDosCallsModule = 0x10001;

// The environment variable that tells a copy started by DosStartSession that
// it is a PM process.
constexpr const char* kHostPmCopyVariable = "TASKHERD_HOST_PM_COPY";

// The one place where the host's errno values become OS/2 codes.
APIRET host_errno_code(int error);

// The path of the running binary, as the link of /proc/self/exe names it.
const std::string& host_self_path();

// host_process_state.cpp: the process-status service and module names.
APIRET host_query_module_name(HMODULE hmod, ULONG cbName, PCHAR pch);
APIRET host_query_module_alias(HMODULE hmod, ULONG index, ULONG cbName, PCHAR pch);
APIRET host_query_module_handle(PCSZ pszModname, PHMODULE phmod);
APIRET host_query_proc_addr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN* ppfn);
APIRET host_load_module(PSZ pszObject, ULONG cbObject, PCSZ pszModname, PHMODULE phmod);
APIRET host_free_module(HMODULE hmod);
// True when the latest reading of the process table, or an ask for that one
// process, saw `pid` but that process has ended since, or its pid went to
// another.
bool host_listed_process_gone(PID pid);
// The pids that may be children of `parent` now: those the latest reading
// lists with that parent, and every pid that has appeared since; each is to
// be checked against its own stat. False when nothing has been read yet.
bool host_listed_children(PID parent, std::vector<PID>* out);

// host_process_kill.cpp: SIGTERM, and SIGKILL for the forced request.
APIRET host_kill_process(ULONG action, PID pid);
// SIGKILL to the process whose plain kill was refused last, when its pid
// has these low 16 bits.
APIRET host_force_kill(USHORT pid16);

// host_process_files.cpp: the system level file and "/dev/fastio$".
APIRET host_open(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
                 ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2);
APIRET host_read(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
APIRET host_set_file_ptr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
APIRET host_close(HFILE hFile);
APIRET host_dev_ioctl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams,
                      ULONG cbParmLenMax, PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax,
                      PULONG pcbDataLen);

// host_process_language.cpp: the locale's language as the system presents it:
// its first letter is byte 46 of the system level file, its answers message 0
// of "OSO001.MSG".
const NationalLanguage& host_language();
APIRET host_system_message(PCSZ pszFile, ULONG msgnumber, std::string* text);

// host_process_sessions.cpp: copies of a program and their termination queues.
APIRET host_start_session(PSTARTDATA psd, PULONG pidSession, PPID ppid);
APIRET host_create_queue(PHQUEUE phq, ULONG priority, PCSZ pszName);
APIRET host_read_queue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf,
                       ULONG element, BOOL32 wait, PBYTE ppriority, HEV hsem);
APIRET host_close_queue(HQUEUE hq);
