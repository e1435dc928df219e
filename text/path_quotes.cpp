/*
 * Finds and strips the quotes around a typed path by trying the entries of kPathQuotes in order;
 * results point into that table or the caller's text, so nothing is copied.
 */
#include "text/path_quotes.h"

const PathQuote* OpeningQuote(std::string_view text) {
  for (const PathQuote& quote : kPathQuotes)
    if (text == quote.open) return &quote;
  return nullptr;
}

bool EndsWithClosingQuote(std::string_view text, const PathQuote& quote) {
  if (!text.ends_with(quote.close)) return false;
  if (!quote.gbk) return true;
  // A GBK trail byte may look like the quote's first byte: walk the characters.
  const size_t at = text.size() - quote.close.size();
  // With the bytes B0 A1 B1, `at` is 1 but the walk steps from 0 to 2: the A1 belongs to B0 A1, so
  // no quote is found.
  size_t i = 0;
  while (i < at) i += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : 2;
  return i == at;
}

std::optional<std::string_view> WithoutPathQuotes(std::string_view path) {
  for (const PathQuote& quote : kPathQuotes) {
    // The size check keeps a single " from serving as both opening and closing quote.
    if (path.size() < quote.open.size() + quote.close.size() || !path.starts_with(quote.open)) continue;
    const std::string_view rest = path.substr(quote.open.size());
    if (EndsWithClosingQuote(rest, quote)) return rest.substr(0, rest.size() - quote.close.size());
  }
  return std::nullopt;
}
