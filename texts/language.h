#pragma once

// The interface's languages, in the order of the text table's columns.
enum class Language : int { German, English };
inline constexpr int kLanguageCount = 2;
