// Field questions the editing operations share.
#pragma once

// The cursor's field attribute is an attribute position with the protected bit.
bool FieldIsProtected(int attribute);
bool FieldIsNumeric(int attribute);
// The last position of the field that holds p: the position before the next
// attribute position forward from p; the screen's last position when unformatted.
int FieldLastPosition(int p);
// Cursor straight to a position, caret coordinates with it.
void PlaceCursor(int p);
// The system caret to (CaretX, CaretY), hidden while it moves.
void PlaceSystemCaret();
