// The companion program's work between its arguments and its exit code, apart from main() so that
// tests can run it with their own streams and stand-in services.
#pragma once

#include "core/preparereport.h"

#include <QStringList>

class QIODevice;

// arguments as platform::CommandLineArguments gives them (file names keep their bytes), the program's
// name first. Writes the letter, the JSON object, the help or the version to out and every complaint
// to err. Returns 0 on success, 1 for an error of the machine or of the output, 2 for a usage error,
// 3 for --match's code not found or --compare's changed code (also between two letters), and -1 where the
// dialog program refuses too (codes that cannot be read, two or more hardware keys). Standard input, which
// --read and --compare --with read for "-", is descriptor 0.
int RunReportCommand(const QStringList &arguments, QIODevice &out, QIODevice &err,
    const ReportServices &services = ReportServices());
// The same with standard input from in.
int RunReportCommand(const QStringList &arguments, QIODevice &in, QIODevice &out, QIODevice &err,
    const ReportServices &services = ReportServices());
