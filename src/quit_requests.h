#pragma once

class QApplication;

// Ends the event loop normally, so that the process exits with code 0, when
// the system asks the program to end: SIGTERM (how desktop sessions end
// programs) or SIGINT (a terminal) on POSIX systems; on Windows a WM_CLOSE
// posted to the program's thread (what QProcess::terminate() and taskkill
// send; its windows only hide on it). Every store has already written its
// file at its last change.
void quit_on_termination_requests(QApplication &app);
