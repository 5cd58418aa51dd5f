// The message catalogue: the text of each condition's message number.
#pragma once

// The text with "%d" (unit number) and "%s" (channel or event name) inserts;
// nullptr for a number the catalogue does not hold.
const char* message_text(int number);
