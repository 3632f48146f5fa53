#pragma once
// The English and Russian caption tables, and the pass that writes one of them
// into the live controls of all seven windows.
namespace kv {

enum class Language { English, Russian };

void applyCaptions(Language lang);

} // namespace kv
