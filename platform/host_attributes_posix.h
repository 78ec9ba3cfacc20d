// DOS attributes of a host file. Read-only is the owner's write bit (for a
// directory it lives with the others); hidden, system and archive live in the
// extended attribute user.DOSATTRIB as "0x" and the bits in hexadecimal, the
// form other DOS-on-POSIX layers read. A name that begins with "." counts as
// hidden. Where the file system has no extended attributes, setting hidden,
// system or archive is a silent no-op.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_status.h"

namespace plat {

std::uint8_t HostAttributes(const std::string& hostPath, std::string_view hostName, const FileStatus& st);
// Returns 0 or the DOS code of the failing host call.
int SetHostAttributes(const std::string& hostPath, const FileStatus& st, std::uint8_t attributes);

}  // namespace plat
