#pragma once
// What assistive tools read of the name/value list: a table of its rows, the
// column titles as its header row, each cell by its text. Qt's own table
// interface ends the program on some questions a client may ask (a cell by
// an index past the end, the row of a title), so the list answers with its own.

namespace kv::ui {

// Once; every list made afterwards answers with it.
void answerForNameValueGrids();

} // namespace kv::ui
