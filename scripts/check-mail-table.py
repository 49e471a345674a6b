#!/usr/bin/env python3
"""Reads a received mail as the support desk would and checks it against the letter that was mailed
(scripts/test-thunderbird.sh): the plain-text part, decoded, its flowed lines joined (RFC 3676),
read in a fixed-pitch font, where a no-break space takes one column as a blank does. Prints the
mail's type and its table rows as received, then fails when a row's columns do not line up with the
heading's, or when any line differs from the letter's (the letter's blanks at line ends aside).

    check-mail-table.py MAIL LETTER
"""
import email
import email.policy
import re
import sys

NBSP = "\u00a0"


def plain_part(message):
    for part in message.walk():
        if part.get_content_type() == "text/plain" and not part.is_attachment():
            return part
    return None


def unflowed(part, text):
    """The text with the soft breaks of format=flowed joined and space-stuffing undone."""
    lines = text.replace("\r\n", "\n").split("\n")
    if part.get_param("format", "").lower() != "flowed":
        return lines
    delete_space = part.get_param("delsp", "").lower() == "yes"
    joined = []
    current = None
    for line in lines:
        if line.startswith(" "):
            line = line[1:]
        soft = line.endswith(" ") and line != "-- "
        if soft and delete_space:
            line = line[:-1]
        current = line if current is None else current + line
        if not soft:
            joined.append(current)
            current = None
    if current is not None:
        joined.append(current)
    return joined


def columns(row):
    """The columns at which the row's fields start; fields are parted by two blanks or more."""
    return [match.start() for match in re.finditer(r"(?:(?<=^)|(?<=  ))\S", row)]


def main():
    mail_path, letter_path = sys.argv[1:3]
    with open(mail_path, "rb") as handle:
        message = email.message_from_binary_file(handle, policy=email.policy.default)
    part = plain_part(message)
    if part is None:
        print("the mail has no plain-text part: %s" % message.get_content_type())
        return 1
    print("Received: %s; %s" % (message.get("Content-Type"), message.get("Content-Transfer-Encoding")))
    received = unflowed(part, part.get_content())
    with open(letter_path, encoding="utf-8") as handle:
        letter = [line.rstrip(" \t") for line in handle.read().rstrip("\n").split("\n")]

    read = [line.replace(NBSP, " ") for line in received]
    while read and read[-1] == "":
        read.pop()
    try:
        first = read.index(next(line for line in read if line.startswith("Selector")))
        last = first + next(i for i, line in enumerate(read[first:]) if line.startswith("MAC address ("))
    except StopIteration:
        print("the mail has no table of locking codes")
        return 1
    print("Table rows received (%d), verbatim:" % (last - first + 1))
    for line in received[first : last + 1]:
        print("    " + line)
    print("The same rows with each no-break space shown as '~':")
    for line in received[first : last + 1]:
        print("    " + line.replace(NBSP, "~"))

    status = 0
    heading = columns(read[first])
    if len(heading) != 3:
        print("the heading row has %d columns, not 3: %r" % (len(heading), read[first]))
        status = 1
    for row in read[first + 2 : last + 1]:
        starts = columns(row)
        if len(starts) > 1 and starts != heading[: len(starts)]:
            print("row %r: columns at %s, the heading's at %s" % (row, starts, heading))
            status = 1
    if read != letter:
        for number, (got, wanted) in enumerate(zip(read + [""] * len(letter), letter + [""] * len(read)), 1):
            if got != wanted:
                print("line %d of the mail %r, of the letter %r" % (number, got, wanted))
                break
        status = 1
    sent = part.get_content().replace("\r\n", "\n").split("\n")
    soft = [line for line in sent if line.endswith(" ") and line != "-- "]
    long_lines = [line for line in sent if len(line) > 72]
    print("As sent: %d lines, %d of them ending in a soft break, %d longer than 72 columns; read back, "
          "the mail's %d lines are the letter's %d: %s"
          % (len(sent), len(soft), len(long_lines), len(read), len(letter), "same" if read == letter else "DIFFERENT"))
    for line in soft + [line for line in long_lines if line not in soft]:
        print("    sent as: " + line.replace(NBSP, "~"))
    return status


if __name__ == "__main__":
    sys.exit(main())
