#!/usr/bin/env python3
"""Writes the mail fixtures of tests/data/mail with Python's email and mailbox packages.

Run from anywhere; it rewrites the files beside it. The letters are variants of
tests/data/letters/full.txt, so each fixture shows which letter it carries by its host name.
"""
import email.policy
import mailbox
import os
import shutil
from email.message import EmailMessage
from email.utils import format_datetime, make_msgid
from datetime import datetime, timezone, timedelta

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "letters", "full.txt"), encoding="utf-8") as f:
    base = f.read()


def letter(host, mac_long="SDP0ZDXC7X0KE7TD", mac_short="AD455C3", disk=True, products=None):
    text = base.replace("WS-0417", host)
    text = text.replace("MAC address (10)   XXXXXXXXXXXXXXXX       1234567",
                        "MAC address (10)   %s       %s" % (mac_long, mac_short))
    if not disk:
        # A machine without a disk ID: the row ends in the blanks of its empty columns.
        text = text.replace("Disk ID (4)        XXXXXXXXXXXXXXXX       ABCDE",
                            "Disk ID ()                                ")
    if products is not None:
        text = text.replace("Alpha Viewer 4.1\nBeta Analyzer 2.0\n", "".join(p + "\n" for p in products))
    return text


zone = timezone(timedelta(hours=2))


def message(subject, sender, day, ident):
    msg = EmailMessage(policy=email.policy.SMTP)
    msg["From"] = sender
    msg["To"] = "support@varnel.example"
    msg["Subject"] = subject
    msg["Date"] = format_datetime(datetime(2024, 5, day, 9, 14, 0, tzinfo=zone))
    msg["Message-ID"] = "<%s@customer.example>" % ident
    return msg


def write(name, msg):
    with open(os.path.join(here, name), "wb") as f:
        f.write(msg.as_bytes())


# Plain text, 7bit.
plain = message("Licence request", "Jane Roe <jane@customer.example>", 2, "plain-1")
plain.set_content(letter("WS-PLAIN"), cte="7bit")
write("plain.eml", plain)

# Quoted-printable, UTF-8, a machine without a disk ID: the empty row's blanks end in =20.
qp = message("Licence request", "=?utf-8?q?J=C3=BCrgen_M=C3=BCller?= <jm@customer.example>", 3, "qp-1")
qp.set_content(letter("WS-QP", disk=False, products=["Maß Prüfstand € 3.0", "Alpha Viewer 4.1"]),
               charset="utf-8", cte="quoted-printable")
write("quoted-printable.eml", qp)

# Base64 in windows-1252, CR LF line ends as Save writes them.
b64 = message("Licence request", "ops@customer.example", 4, "base64-1")
b64.set_content(letter("WS-BASE64", products=["Maß Prüfstand 2.1"]).replace("\n", "\r\n").encode("cp1252"),
                maintype="text", subtype="plain", cte="base64")
b64.set_param("charset", "windows-1252")
write("base64.eml", b64)

# format=flowed with DelSp=yes, as a mail program sends it: a product line longer than the line
# is broken at a blank (the blank kept, and one added before the break), and the empty disk row
# keeps the blanks it ends in, untrimmed.
long_product = "Gamma Simulation Suite for Structural Analysis and Thermal Coupling 12.4 SP2"
flowed_lines = []
for line in letter("WS-FLOWED", disk=False, products=[long_product, "Alpha Viewer 4.1"]).split("\n"):
    if line == long_product:
        flowed_lines += ["Gamma Simulation Suite for Structural Analysis and  ", "Thermal Coupling 12.4 SP2"]
    elif line.startswith("From ") or line.startswith(" ") or line.startswith(">"):
        flowed_lines.append(" " + line)  # space-stuffing
    else:
        flowed_lines.append(line)
flowed = message("Licence request", "flow@customer.example", 5, "flowed-1")
flowed.set_content("\n".join(flowed_lines), cte="7bit")
flowed.set_param("format", "flowed")
flowed.set_param("delsp", "yes")
write("flowed.eml", flowed)


def html_letter(text):
    rows = []
    for line in text.split("\n"):
        cells = [c for c in line.split("       ") if c] if line.startswith(("Hardware key", "Disk ID", "MAC address (")) else None
        if cells and len(cells) > 1:
            label, rest = line[:19].rstrip(), line[19:]
            codes = [c.strip() for c in rest.split("       ") if c.strip()]
            rows.append("<table><tr><td>%s</td>%s</tr></table>" % (label, "".join("<td>%s</td>" % c for c in codes)))
        elif line == "":
            rows.append("<div><br></div>")
        else:
            rows.append("<div>%s</div>" % line.replace("&", "&amp;").replace("<", "&lt;").replace("'", "&#39;")
                        .replace("  ", "&nbsp; "))
    return ("<html><head><style>div { margin: 0 }</style><script>document.write('x')</script></head>"
            "<body>\n%s\n</body></html>\n" % "\n".join(rows))


# HTML only, in the way web mail writes it: a block a line, entities, a table for the code rows.
html = message("Licence request", "web@customer.example", 6, "html-1")
html.set_content(html_letter(letter("WS-HTML")), subtype="html", charset="utf-8", cte="quoted-printable")
write("html.eml", html)

# Plain text and HTML of one letter: one letter, read from the plain text.
alternative = message("Licence request", "both@customer.example", 7, "alternative-1")
alternative.set_content(letter("WS-ALT"), cte="7bit")
alternative.add_alternative(html_letter(letter("WS-ALT")), subtype="html")
write("alternative.eml", alternative)

# The letter attached as Save wrote it (CR LF, windows-1252), beside a text without a letter.
attached = message("Licence request", "attach@customer.example", 8, "attached-1")
attached.set_content("Please find my licence request attached.\n\nRegards\n", cte="7bit")
attached.add_attachment(letter("WS-ATTACHED", products=["Maß Prüfstand 2.1"]).replace("\n", "\r\n").encode("cp1252"),
                        maintype="application", subtype="octet-stream", filename="licence request.txt")
write("attached.eml", attached)

# A forwarded message that carries the letter.
forward = message("Fwd: Licence request", "colleague@customer.example", 9, "forward-1")
forward.set_content("Forwarding the customer's request.\n", cte="7bit")
forward.add_attachment(plain)
write("forwarded.eml", forward)

# Two letters in one mail: the body and an attached one of another machine.
two = message("Two machines", "two@customer.example", 10, "two-1")
two.set_content(letter("WS-FIRST"), cte="7bit")
two.add_attachment(letter("WS-SECOND", mac_long="B58X7SPQHKYMBQN1", mac_short="E2422600").encode("utf-8"),
                   maintype="text", subtype="plain", filename="second.txt")
write("two-letters.eml", two)

# Texts of the customer's that try to act on a terminal: an escape sequence in the subject, a
# bidirectional override in the sender's name, an OSC 8 hyperlink in an attachment's name.
hostile = message("Licence \x1b[2J request", "\u202eevil\u202c <evil@customer.example>", 11, "hostile-1")
hostile.set_content("See the attachment.\n", cte="7bit")
hostile.add_attachment(letter("WS-HOSTILE").encode("utf-8"), maintype="text", subtype="plain",
                       filename="letter\x1b]8;;http://evil.example/\x07.txt")
write("hostile.eml", hostile)

# An mbox of three: a letter, a thank-you without one, another machine's letter in quoted-printable.
path = os.path.join(here, "inbox.mbox")
if os.path.exists(path):
    os.remove(path)
box = mailbox.mbox(path)
box.add(plain)
thanks = message("Re: Licence request", "Jane Roe <jane@customer.example>", 12, "thanks-1")
thanks.set_content("Thanks, the licence works.\n", cte="7bit")
box.add(thanks)
other = message("Licence request", "ops@customer.example", 13, "mbox-3")
other.set_content(letter("WS-MBOX", mac_long="B58X7SPQHKYMBQN1", mac_short="E2422600"), charset="utf-8",
                  cte="quoted-printable")
box.add(other)
box.flush()
box.close()

# A Maildir of two: one message new, one already seen (cur); tmp stays empty, so git keeps it not.
path = os.path.join(here, "Maildir")
shutil.rmtree(path, ignore_errors=True)
folder = mailbox.Maildir(path, create=True)
first = mailbox.MaildirMessage(thanks)
first.set_subdir("cur")
first.set_flags("S")
folder.add(first)
folder.add(mailbox.MaildirMessage(other))
folder.close()
# Names that sort as they were delivered, the same on every run.
for sub, name in (("cur", "1714633000.M1P1.desk:2,S"), ("new", "1714633100.M2P1.desk")):
    (entry,) = os.listdir(os.path.join(path, sub))
    os.rename(os.path.join(path, sub, entry), os.path.join(path, sub, name))
