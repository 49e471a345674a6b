// The letter as the body of a mail. Mail programs that write plain text as format=flowed read a line
// ending in a blank as a soft break and join it to the next: a "Disk ID ()" row without a disk ID
// would run into the MAC row, and ". . . " would lose the empty line after it. The saved file keeps
// the letter as it stands; only the mail drops the blanks.
#pragma once

#include <string>

namespace platform {

// text with the blanks and tabs at the end of each line removed. A line ends at a line feed, a
// carriage return or the end of the text; line breaks and every other character stay as they are.
std::u16string MailBodyText(const std::u16string &text);

} // namespace platform
