<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>KYRTessraBase</name>
    <message>
        <source>KYRTessra</source>
        <translation>KYRTessra</translation>
    </message>
    <message>
        <source>Please send the following text to  your vendor:</source>
        <translation>Bitte senden Sie den folgenden Text an Ihren Anbieter:</translation>
    </message>
    <message>
        <source>Licence request letter</source>
        <translation>Lizenzanfrage</translation>
    </message>
    <message>
        <source>Vendor logo</source>
        <translation>Logo des Anbieters</translation>
    </message>
    <message>
        <source>&lt;b&gt;North America and Mexico&lt;/b&gt;&lt;br&gt;
&lt;b&gt;@FORM_VENDOR_NAME_AMERICA@&lt;/b&gt;&lt;br&gt;
E-mail: &lt;u&gt;@FORM_SUPPORT_EMAIL@&lt;/u&gt; &lt;br&gt;
Fax: @FORM_SUPPORT_FAX@&lt;br&gt;&lt;br&gt;   
Telephone: @FORM_SUPPORT_PHONE@&lt;br&gt;
 (@FORM_SUPPORT_HOURS@)</source>
        <translation>&lt;b&gt;Nordamerika und Mexiko&lt;/b&gt;&lt;br&gt;
&lt;b&gt;@FORM_VENDOR_NAME_AMERICA@&lt;/b&gt;&lt;br&gt;
E-Mail: &lt;u&gt;@FORM_SUPPORT_EMAIL@&lt;/u&gt; &lt;br&gt;
Fax: @FORM_SUPPORT_FAX@&lt;br&gt;&lt;br&gt;   
Telefon: @FORM_SUPPORT_PHONE@&lt;br&gt;
 (@FORM_SUPPORT_HOURS@)</translation>
    </message>
    <message>
        <source>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-weight:400; font-style:normal;&quot;&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Other Countries&lt;/span&gt;&lt;br /&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;@FORM_VENDOR_NAME_OTHER@&lt;/span&gt;&lt;br /&gt;E-mail: &lt;span style=&quot; text-decoration: underline;&quot;&gt;@FORM_SUPPORT_EMAIL@&lt;/span&gt;&lt;br /&gt;Fax: @FORM_SUPPORT_FAX@&lt;br /&gt;&lt;br /&gt;Telephone: @FORM_SUPPORT_PHONE@&lt;br /&gt;(@FORM_SUPPORT_HOURS@)&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-weight:400; font-style:normal;&quot;&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Andere Länder&lt;/span&gt;&lt;br /&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;@FORM_VENDOR_NAME_OTHER@&lt;/span&gt;&lt;br /&gt;E-Mail: &lt;span style=&quot; text-decoration: underline;&quot;&gt;@FORM_SUPPORT_EMAIL@&lt;/span&gt;&lt;br /&gt;Fax: @FORM_SUPPORT_FAX@&lt;br /&gt;&lt;br /&gt;Telefon: @FORM_SUPPORT_PHONE@&lt;br /&gt;(@FORM_SUPPORT_HOURS@)&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;E-mail</source>
        <translation>&amp;E-Mail</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Sch&amp;ließen</translation>
    </message>
    <message>
        <source>It is a socket, which cannot hold a file.</source>
        <translation>Es ist ein Socket, der keine Datei aufnehmen kann.</translation>
    </message>
    <message>
        <source>It is a disk or another block device, which is not written over.</source>
        <translation>Es ist eine Festplatte oder ein anderes Blockgerät, das nicht überschrieben wird.</translation>
    </message>
    <message>
        <source>It is a FIFO that no program is reading.</source>
        <translation>Es ist ein FIFO, aus dem kein Programm liest.</translation>
    </message>
    <message>
        <source>It is reached through a symbolic link that another user owns in a shared folder; such a link is not followed.</source>
        <translation>Es wird über einen symbolischen Link erreicht, der in einem gemeinsam genutzten Ordner einem anderen Benutzer gehört; einem solchen Link wird nicht gefolgt.</translation>
    </message>
    <message>
        <source>The letter was saved to %1.
1 character could not be written in the code page %2 and was replaced.</source>
        <translation>Der Brief wurde in %1 gespeichert.
1 Zeichen ließ sich in der Codepage %2 nicht schreiben und wurde ersetzt.</translation>
    </message>
    <message>
        <source>The letter was saved to %1.
%2 characters could not be written in the code page %3 and were replaced.</source>
        <translation>Der Brief wurde in %1 gespeichert.
%2 Zeichen ließen sich in der Codepage %3 nicht schreiben und wurden ersetzt.</translation>
    </message>
    <message>
        <source>%1 hardware keys are attached to this machine.
KYR Tessra can work with one only. Please remove the others and start KYR Tessra again.</source>
        <translation>An diesen Rechner sind %1 Hardware-Schlüssel angeschlossen.
KYR Tessra kann nur mit einem arbeiten. Bitte entfernen Sie die anderen und starten Sie KYR Tessra erneut.</translation>
    </message>
    <message>
        <source>KYR Tessra</source>
        <translation>KYR Tessra</translation>
    </message>
    <message>
        <source>Save to file</source>
        <translation>In Datei speichern</translation>
    </message>
    <message>
        <source>Text (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation>Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existiert bereits.
Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>The letter could not be saved to %1.
%2</source>
        <translation>Der Brief konnte nicht in %1 gespeichert werden.
%2</translation>
    </message>
    <message>
        <source>The letter could not be handed to a mail program.
Save writes it to a file that you can attach to an e-mail.</source>
        <translation>Der Brief konnte keinem E-Mail-Programm übergeben werden.
Mit „Speichern“ schreiben Sie ihn in eine Datei, die Sie an eine E-Mail anhängen können.</translation>
    </message>
    <message>
        <source>The letter has changes that have been neither saved nor e-mailed.
Do you want to save them?</source>
        <translation>Der Brief enthält Änderungen, die weder gespeichert noch per E-Mail versendet wurden.
Möchten Sie sie speichern?</translation>
    </message>
    <message>
        <source>Licence request %1</source>
        <translation>Lizenzanfrage %1</translation>
    </message>
    <message>
        <source>The letter may arrive incomplete: handed to the mail program as a link, it takes %L1 characters, and some mail programs cut links after %L2.
Save it to a file instead, to attach to an e-mail?</source>
        <translation>Der Brief kommt möglicherweise unvollständig an: Als Link an das E-Mail-Programm übergeben, umfasst er %L1 Zeichen, und manche E-Mail-Programme kürzen Links nach %L2 Zeichen.
Möchten Sie ihn stattdessen in einer Datei speichern, um sie an eine E-Mail anzuhängen?</translation>
    </message>
    <message>
        <source>E-mail Anyway</source>
        <translation>Trotzdem per E-Mail senden</translation>
    </message>
</context>
</TS>
