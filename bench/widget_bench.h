#pragma once

#include "ui/styles.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The main of a benchmark of widgets: offscreen unless a platform is set, a
// throwaway profile, every service host on a closed local port (nothing may
// reach outside the machine: a flag not cached would go there), the
// application's style sheet, then the benchmarks asked for.
inline int run_widget_benchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("CORVANE_HOME", home.path().toLocal8Bit());
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("APPDATA", home.path().toLocal8Bit());
    for (const char *host : {"CORVANE_ESPN_API_BASE", "CORVANE_365_API_BASE", "CORVANE_FLAGS_BASE"})
        qputenv(host, "http://127.0.0.1:9");
    QApplication app(argc, argv);
    app.setStyleSheet(APP_STYLESHEET);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
