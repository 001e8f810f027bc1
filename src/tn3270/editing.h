// Local editing of the screen's fields and the replay of type-ahead.
#pragma once

void TypeChar(unsigned ch, int insert);
void TabForward();
void TabBackward();
void CursorHome();
void CursorFieldEnd();
void NewLine();
void EraseEof();
void EraseInput();
void DeleteChar();
void DupKey();
void FieldMarkKey();
void ReplayTypeAhead();
