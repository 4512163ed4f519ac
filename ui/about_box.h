/*
 * Describes the about box as constant data in dialog units, which a window walks through to create
 * its labels and converts to pixels with its own font's base units.
 */
#pragma once

#include "columns/column_table.h"
#include "res/dialog_layout.h"
#include "res/dialog_texts.h"
#include "ui/dialog_units.h"

// The about box's texts and where each stands; the Win32 template holds the
// same.
struct AboutBoxText {
  const char* text;
  DialogUnitsRect place;
  ColumnAlignment alignment;
  bool framed;
};

// The Qt window finds the description by comparing with ABOUT_DESCRIPTION and shows another text
// in its place, so that entry must keep this text.
inline constexpr AboutBoxText kAboutBoxTexts[] = {
    {ABOUT_DESCRIPTION, {ABOUT_DESCRIPTION_PLACE}, ColumnAlignment::Centre, true},
    {ABOUT_VERSION, {ABOUT_VERSION_PLACE}, ColumnAlignment::Left, false},
    {ABOUT_LICENCE, {ABOUT_LICENCE_PLACE}, ColumnAlignment::Left, false},
    {ABOUT_COPYRIGHT, {ABOUT_COPYRIGHT_PLACE}, ColumnAlignment::Left, false},
    {ABOUT_WHERE, {ABOUT_WHERE_PLACE}, ColumnAlignment::Left, false},
};

inline constexpr DialogUnitsRect kAboutBoxSize = {0, 0, ABOUT_DIALOG_SIZE};
inline constexpr DialogUnitsRect kAboutOkButton = {ABOUT_OK_BUTTON};
inline constexpr DialogUnitsRect kAboutPicture = {ABOUT_PICTURE};
