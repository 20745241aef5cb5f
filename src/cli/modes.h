// The modes of valorix-check, one function each (the rows of cli/args.cpp's
// table), and what they share.
#pragma once
#include <optional>
#include <ostream>
#include <string>

#include "cli/args.h"

namespace valorix {
class AppValues;
}

namespace valorix::cli {

int RunChecks(const Invocation& i);  ///< files, folders, standard input (cli.cpp)
int PrintHelp(const Invocation& i);
int PrintVersion(const Invocation& i);
int ImportScl(const Invocation& i);
int ImportBlz(const Invocation& i);
int UpdateScl(const Invocation& i);
int PublishScl(const Invocation& i);
int ListHistory(const Invocation& i);
int ClearHistory(const Invocation& i);
int ConvertFile(const Invocation& i);  ///< --convert (convert.cpp)

/// The program's values for a mode's run: its version, the data folder of
/// --data-dir (made when missing) and, with `withScl`, the SCL directory of
/// --scl. False after saying that either cannot be used.
bool StartUp(AppValues& app, const Options& o, bool withScl, std::ostream& err);

/// True (after saying so) when `output` is the file `input` itself, by
/// whatever name or link; `same` tells it for an input that is no path.
bool OverwritesInput(const std::string& output, const std::string& input, std::ostream& err,
                     std::optional<bool> same = std::nullopt);

}  // namespace valorix::cli
