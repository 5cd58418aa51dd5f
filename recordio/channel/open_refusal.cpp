// The system's codes of a refused open, as conditions: one table for each
// kind of platform, chosen when the layer is compiled.
#include "recordio/channel/open_refusal.h"

#ifdef _WIN32
#include <winerror.h>
#else
#include <cerrno>
#endif

#include "recordio/common/conditions.h"

namespace depthseries {

namespace {

struct CodeCondition {
  int code;
  int condition;
};

#ifdef _WIN32
constexpr CodeCondition kOpenRefusals[] = {
    {ERROR_FILE_NOT_FOUND, kCondFileNotFound},     {ERROR_PATH_NOT_FOUND, kCondFileNotFound},
    {ERROR_TOO_MANY_OPEN_FILES, kCondOpenFailure}, {ERROR_ACCESS_DENIED, kCondPermissionDenied},
    {ERROR_WRITE_PROTECT, kCondPermissionDenied},  {ERROR_INVALID_DRIVE, kCondNoSuchDevice},
    {ERROR_BAD_UNIT, kCondNoSuchDevice},           {ERROR_FILE_EXISTS, kCondCannotOverwrite},
    {ERROR_ALREADY_EXISTS, kCondCannotOverwrite},  {ERROR_INVALID_NAME, kCondFileNameError},
    {ERROR_BAD_PATHNAME, kCondFileNameError},      {ERROR_FILENAME_EXCED_RANGE, kCondFileNameError},
};
#else
constexpr CodeCondition kOpenRefusals[] = {
    {ENOENT, kCondFileNotFound},     {ENOTDIR, kCondFileNotFound},
    {EMFILE, kCondOpenFailure},      {ENFILE, kCondOpenFailure},
    {EACCES, kCondPermissionDenied}, {EPERM, kCondPermissionDenied},
    {EROFS, kCondPermissionDenied},  {EISDIR, kCondPermissionDenied},
    {EEXIST, kCondCannotOverwrite},  {ENAMETOOLONG, kCondFileNameError},
    {ELOOP, kCondFileNameError},     {EINVAL, kCondFileNameError},
    {ENXIO, kCondNoSuchDevice},      {ENODEV, kCondNoSuchDevice},
};
#endif

}  // namespace

OpenRefusal open_refusal(OpenOutcome outcome) {
  if (outcome.error == 0) return {kCondOk, 0};
  if (!outcome.held_back) {
    for (const CodeCondition& c : kOpenRefusals) {
      if (c.code == outcome.error) return {c.condition, 0};
    }
  }
  // No condition of its own (a lock or sharing conflict among them): the
  // catch-all, with the system's code handed on to the diagnostic.
  return {kCondOpenFailure, outcome.error};
}

}  // namespace depthseries
