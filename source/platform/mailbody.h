// The letter as the body of a mail. Mail programs that write plain text as format=flowed read a line
// ending in a blank as a soft break and join it to the next: a "Disk ID ()" row without a disk ID
// would run into the MAC row, and ". . . " would lose the empty line after it. Mail programs that
// compose in HTML by default (Thunderbird) fold every run of blanks into one and send the letter's
// table with its columns gone; they keep no-break spaces, in the compose window and in the plain
// text they send. The saved file keeps the letter as it stands; only the mail changes its blanks.
#pragma once

#include <string>

namespace platform {

// text with the blanks and tabs at the end of each line removed, and every blank that HTML would
// fold away written as a no-break space (U+00A0): each blank of a run of two or more, and a single
// blank that begins a line. A line ends at a line feed, a carriage return or the end of the text;
// single blanks between words (where a mail program may wrap a long line), tabs, line breaks and
// every other character stay as they are. Read in a fixed-pitch font, a no-break space takes one
// column, as a blank does, so the columns line up in plain-text mail programs as before.
std::u16string MailBodyText(const std::u16string &text);

} // namespace platform
