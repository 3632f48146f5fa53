#pragma once
// What assistive tools read of the program's lists: the name/value list as a
// table of its rows with the column titles as its header row, the file
// chooser's lists and the combo boxes' lists as lists, each cell by its text.
// Qt's own interface for item views (and for a table's header) ends the
// program on some questions a client may ask (a cell by an index past the
// end, the row of a title, a child past the last), so they answer with their own.

namespace kv::ui {

// Once; every table and list view answers with it from then on.
void answerForItemViews();

} // namespace kv::ui
