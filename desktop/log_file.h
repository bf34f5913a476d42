// log_file.h - the log file of one running copy of the window game.
//
// The first copy writes tidytot.log, after moving the log of the run before
// beside it as tidytot.previous.log. While another running copy holds
// tidytot.log, a copy writes tidytot-PID.log (PID: its process) and moves
// nothing. Each copy holds a lock on the file it writes until it exits (a
// crash or a kill lets go too), so no copy moves or removes a file that another
// one has open. The per-copy logs of copies no longer running are removed when
// a copy next takes tidytot.log.
//
//   desktop::LogFile log = desktop::openLogFile(folder, getpid());
//   std::fprintf(log.file, "...\n");   // log.file is nullptr when none could be made
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace desktop {

struct LogFile {
    std::FILE* file = nullptr;  // closing it lets go of the lock
    std::string path;
    bool sharedFolder = false;  // another running copy writes tidytot.log
};

LogFile openLogFile(const std::filesystem::path& folder, long processId);

}  // namespace desktop
