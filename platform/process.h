// Starting other programs: a command line through the command processor
// (/bin/sh -c), or a program with an argument vector and no shell at all.
//
// Children inherit the standard streams, the environment and the current
// directory; every other descriptor of this process is close-on-exec, so a
// child sees none of the program's files. Children started without waiting are
// reaped at the next start, so they do not linger as zombies.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Runs `command` as "/bin/sh -c <command>" (posix_spawn). The command text is
// passed as one argument, whole and unchanged; no other text is added to it.
// wait: waits for the end (waitpid, EINTR retried) and returns the exit status
// (0..255, or 128 + the signal number when the shell was killed). !wait:
// returns 0 as soon as the process is started. -1 when it could not be started.
int RunShellCommand(std::string_view command, bool wait);

// Starts the program `path` with the argument vector `argv` (argv[0] included;
// the caller chooses it), without a command processor. Return values as for
// RunShellCommand. An empty path starts nothing and returns 0.
int SpawnProgram(const std::string& path, const std::vector<std::string>& argv, bool wait);

// Termination by SIGINT, SIGTERM or SIGHUP: from now on such a signal first
// calls `cleanup` (which must use async-signal-safe calls only), then ends the
// process as the signal does by default. Installing again replaces `cleanup`.
// A signal that is ignored when this is called (nohup) is left ignored.
void OnTerminationSignal(void (*cleanup)());

// Holds those signals back (a signal that arrives meanwhile waits) while a
// step that must not be cut runs, and lets them through again; the two calls
// pair up.
void HoldTerminationSignals();
void ReleaseTerminationSignals();

}  // namespace platform
