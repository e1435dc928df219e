// A description saved in an encoding the compiler does not take it for:
// UTF-16 without a byte-order mark, or UTF-8 with bytes that are no UTF-8
// somewhere (which makes the whole file read as GBK). All else lint would
// say of such a file comes from the misreading, so this is said alone.
#pragma once

#include <optional>
#include <string_view>

#include "report/lint.h"

// `read` is `bytes` as the compiler reads them; only a file read as GBK that
// has none of the sections the compiler reads can be misread.
std::optional<LintFinding> MisreadEncoding(std::string_view bytes, const DescriptionFile& read);

// Whether a file read so may be misread: read as GBK, it has none of the
// sections the compiler reads.
bool MayBeMisread(const DescriptionFile& read);

// Whether `bytes` name a section in GBK or start with a byte-order mark: the
// usual file, which no encoding is misread in; found without reading the file.
bool PlainlyReadable(std::string_view bytes);
