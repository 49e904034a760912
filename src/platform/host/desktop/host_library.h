// The shared libraries that only one desktop needs (libsystemd's sd-bus for
// KWin and GNOME Shell, libwayland-client for wlroots): opened when that
// desktop is tried, never at start-up, their functions kept in a table of
// pointers. A missing library fails that desktop, with a line that says why
// when no desktop connects.
#pragma once

#include <initializer_list>

// One entry of a table: the name of a function (or datum) and the pointer to fill.
struct LibrarySymbol {
    const char* name;
    void* slot;  // the address of the pointer
};

template <typename F>
LibrarySymbol library_symbol(const char* name, F** slot) {
    return {name, slot};
}

// Names the table's member after the symbol it holds.
#define LIBRARY_SYMBOL(table, symbol) library_symbol(#symbol, &(table).symbol)

// Opens `file` and fills every slot; false when the file or one of its
// symbols is missing, which library_report_failures then tells. The
// library stays loaded for the life of the process.
bool library_open(const char* file, std::initializer_list<LibrarySymbol> symbols);

// Prints, once, a line for every library that could not be opened.
void library_report_failures();
