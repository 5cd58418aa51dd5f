// The command line's export options (--format, --output, --nodes, --site,
// --attribute) read into the export room's plain ExportOptions: the export
// room gets them settled and never sees the command line.
#pragma once

#include <cstddef>
#include <string>

#include "app/export/export_options.h"
#include "app/usage_error.h"

namespace depthseries {

// "text", "csv", "netcdf" or "gtnp". False for any other text.
[[nodiscard]] bool parse_export_format(const char* text, ExportFormat* out);

// --site NAME[,LATITUDE,LONGITUDE].
[[nodiscard]] UsageError parse_site(const char* value, NetcdfExtras* out);
// --attribute VAR:NAME=VALUE (":NAME=VALUE" for a global one). Whether VAR
// is in the file is known only once the form is: settle_export_options.
[[nodiscard]] UsageError add_attribute(const char* value, NetcdfExtras* out);

// Checks the combination of options and settles the format (--nodes means
// netcdf), the output path (STEM.csv or STEM.nc in out_dir by default) and
// the variables the user's attributes name.
[[nodiscard]] UsageError settle_export_options(ExportOptions* o, const char* profile,
                                               const char* out_dir, const double* depths,
                                               int depth_count);

// The command line as a shell would take it back: each argument that a
// shell would split or expand in single quotes, separated by blanks.
std::string quoted_command_line(int argc, char* const* argv);

}  // namespace depthseries
