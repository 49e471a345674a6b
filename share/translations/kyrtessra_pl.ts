<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl" sourcelanguage="en">
<context>
    <name>KYRTessraBase</name>
    <message>
        <source>KYRTessra</source>
        <translation>KYRTessra</translation>
    </message>
    <message>
        <source>Please send the following text to  your vendor:</source>
        <translation>Wyślij poniższy tekst do swojego dostawcy:</translation>
    </message>
    <message>
        <source>Licence request letter</source>
        <translation>Pismo z wnioskiem o licencję</translation>
    </message>
    <message>
        <source>Vendor logo</source>
        <translation>Logo dostawcy</translation>
    </message>
    <message>
        <source>&lt;b&gt;North America and Mexico&lt;/b&gt;&lt;br&gt;
&lt;b&gt;@FORM_VENDOR_NAME_AMERICA@&lt;/b&gt;&lt;br&gt;
E-mail: &lt;u&gt;@FORM_SUPPORT_EMAIL@&lt;/u&gt; &lt;br&gt;
Fax: @FORM_SUPPORT_FAX@&lt;br&gt;&lt;br&gt;   
Telephone: @FORM_SUPPORT_PHONE@&lt;br&gt;
 (@FORM_SUPPORT_HOURS@)</source>
        <translation>&lt;b&gt;Ameryka Północna i Meksyk&lt;/b&gt;&lt;br&gt;
&lt;b&gt;@FORM_VENDOR_NAME_AMERICA@&lt;/b&gt;&lt;br&gt;
E-mail: &lt;u&gt;@FORM_SUPPORT_EMAIL@&lt;/u&gt; &lt;br&gt;
Faks: @FORM_SUPPORT_FAX@&lt;br&gt;&lt;br&gt;   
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
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Pozostałe kraje&lt;/span&gt;&lt;br /&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;@FORM_VENDOR_NAME_OTHER@&lt;/span&gt;&lt;br /&gt;E-mail: &lt;span style=&quot; text-decoration: underline;&quot;&gt;@FORM_SUPPORT_EMAIL@&lt;/span&gt;&lt;br /&gt;Faks: @FORM_SUPPORT_FAX@&lt;br /&gt;&lt;br /&gt;Telefon: @FORM_SUPPORT_PHONE@&lt;br /&gt;(@FORM_SUPPORT_HOURS@)&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Zapisz</translation>
    </message>
    <message>
        <source>&amp;E-mail</source>
        <translation>&amp;E-mail</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Za&amp;mknij</translation>
    </message>
    <message>
        <source>It is a socket, which cannot hold a file.</source>
        <translation>Jest to gniazdo, które nie może przechowywać pliku.</translation>
    </message>
    <message>
        <source>It is a disk or another block device, which is not written over.</source>
        <translation>Jest to dysk lub inne urządzenie blokowe, którego program nie nadpisuje.</translation>
    </message>
    <message>
        <source>It is a FIFO that no program is reading.</source>
        <translation>Jest to kolejka FIFO, z której nie czyta żaden program.</translation>
    </message>
    <message>
        <source>It is reached through a symbolic link that another user owns in a shared folder; such a link is not followed.</source>
        <translation>Prowadzi do niego dowiązanie symboliczne w folderze współdzielonym, należące do innego użytkownika; takich dowiązań program nie rozwija.</translation>
    </message>
    <message>
        <source>The letter was saved to %1.
1 character could not be written in the code page %2 and was replaced.</source>
        <translation>List zapisano w %1.
Jednego znaku nie dało się zapisać w stronie kodowej %2; został zastąpiony.</translation>
    </message>
    <message>
        <source>The letter was saved to %1.
%2 characters could not be written in the code page %3 and were replaced.</source>
        <translation>List zapisano w %1.
Znaki, których nie dało się zapisać w stronie kodowej %3, zostały zastąpione (liczba znaków: %2).</translation>
    </message>
    <message>
        <source>%1 hardware keys are attached to this machine.
KYR Tessra can work with one only. Please remove the others and start KYR Tessra again.</source>
        <translation>Do tego komputera podłączono klucze sprzętowe (liczba kluczy: %1).
KYR Tessra może pracować tylko z jednym. Odłącz pozostałe i uruchom KYR Tessra ponownie.</translation>
    </message>
    <message>
        <source>KYR Tessra</source>
        <translation>KYR Tessra</translation>
    </message>
    <message>
        <source>Save to file</source>
        <translation>Zapisz do pliku</translation>
    </message>
    <message>
        <source>Text (*.txt)</source>
        <translation>Pliki tekstowe (*.txt)</translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation>Wszystkie pliki (*.*)</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 już istnieje.
Czy chcesz go zastąpić?</translation>
    </message>
    <message>
        <source>The letter could not be saved to %1.
%2</source>
        <translation>Nie można zapisać listu w %1.
%2</translation>
    </message>
    <message>
        <source>The letter could not be handed to a mail program.
Save writes it to a file that you can attach to an e-mail.</source>
        <translation>Nie udało się przekazać listu do programu pocztowego.
Przycisk „Zapisz” zapisuje go w pliku, który możesz dołączyć do wiadomości e-mail.</translation>
    </message>
    <message>
        <source>The letter has changes that have been neither saved nor e-mailed.
Do you want to save them?</source>
        <translation>List zawiera zmiany, które nie zostały ani zapisane, ani wysłane e-mailem.
Czy chcesz je zapisać?</translation>
    </message>
    <message>
        <source>Licence request %1</source>
        <translation>Prośba o licencję %1</translation>
    </message>
    <message>
        <source>The letter may arrive incomplete: handed to the mail program as a link, it takes %L1 characters, and some mail programs cut links after %L2.
Save it to a file instead, to attach to an e-mail?</source>
        <translation>List może dotrzeć niekompletny: przekazany do programu pocztowego jako odnośnik liczy %L1 znaków, a niektóre programy pocztowe obcinają odnośniki dłuższe niż %L2.
Czy zamiast tego zapisać go w pliku, który możesz dołączyć do wiadomości e-mail?</translation>
    </message>
    <message>
        <source>E-mail Anyway</source>
        <translation>Wyślij mimo to</translation>
    </message>
</context>
</TS>
