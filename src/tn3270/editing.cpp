// Placeholder until keyboard editing lands.
#include "tn3270/editing.h"

void TypeChar(unsigned, int) {}
void TabForward() {}
void TabBackward() {}
void CursorHome() {}
void CursorFieldEnd() {}
void NewLine() {}
void EraseEof() {}
void EraseInput() {}
void DeleteChar() {}
void DupKey() {}
void FieldMarkKey() {}
void ReplayTypeAhead() {}
