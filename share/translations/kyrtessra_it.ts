<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="en">
<context>
    <name>KYRTessraBase</name>
    <message>
        <source>KYRTessra</source>
        <translation>KYRTessra</translation>
    </message>
    <message>
        <source>Please send the following text to  your vendor:</source>
        <translation>Inviare il testo seguente al proprio fornitore:</translation>
    </message>
    <message>
        <source>Licence request letter</source>
        <translation>Lettera di richiesta di licenza</translation>
    </message>
    <message>
        <source>Vendor logo</source>
        <translation>Logo del fornitore</translation>
    </message>
    <message>
        <source>&lt;b&gt;North America and Mexico&lt;/b&gt;&lt;br&gt;
&lt;b&gt;@FORM_VENDOR_NAME_AMERICA@&lt;/b&gt;&lt;br&gt;
E-mail: &lt;u&gt;@FORM_SUPPORT_EMAIL@&lt;/u&gt; &lt;br&gt;
Fax: @FORM_SUPPORT_FAX@&lt;br&gt;&lt;br&gt;   
Telephone: @FORM_SUPPORT_PHONE@&lt;br&gt;
 (@FORM_SUPPORT_HOURS@)</source>
        <translation>&lt;b&gt;America del Nord e Messico&lt;/b&gt;&lt;br&gt;
&lt;b&gt;@FORM_VENDOR_NAME_AMERICA@&lt;/b&gt;&lt;br&gt;
E-mail: &lt;u&gt;@FORM_SUPPORT_EMAIL@&lt;/u&gt; &lt;br&gt;
Fax: @FORM_SUPPORT_FAX@&lt;br&gt;&lt;br&gt;   
Telefono: @FORM_SUPPORT_PHONE@&lt;br&gt;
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
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Altri paesi&lt;/span&gt;&lt;br /&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;@FORM_VENDOR_NAME_OTHER@&lt;/span&gt;&lt;br /&gt;E-mail: &lt;span style=&quot; text-decoration: underline;&quot;&gt;@FORM_SUPPORT_EMAIL@&lt;/span&gt;&lt;br /&gt;Fax: @FORM_SUPPORT_FAX@&lt;br /&gt;&lt;br /&gt;Telefono: @FORM_SUPPORT_PHONE@&lt;br /&gt;(@FORM_SUPPORT_HOURS@)&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Salva</translation>
    </message>
    <message>
        <source>&amp;E-mail</source>
        <translation>&amp;E-mail</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Chiudi</translation>
    </message>
    <message>
        <source>It is a socket, which cannot hold a file.</source>
        <translation>È un socket, che non può contenere un file.</translation>
    </message>
    <message>
        <source>It is a disk or another block device, which is not written over.</source>
        <translation>È un disco o un altro dispositivo a blocchi, che non viene sovrascritto.</translation>
    </message>
    <message>
        <source>It is a FIFO that no program is reading.</source>
        <translation>È una FIFO che nessun programma sta leggendo.</translation>
    </message>
    <message>
        <source>It is reached through a symbolic link that another user owns in a shared folder; such a link is not followed.</source>
        <translation>Vi si arriva tramite un collegamento simbolico che, in una cartella condivisa, appartiene a un altro utente; un collegamento simile non viene seguito.</translation>
    </message>
    <message>
        <source>The letter was saved to %1.
1 character could not be written in the code page %2 and was replaced.</source>
        <translation>La lettera è stata salvata in %1.
1 carattere non poteva essere scritto nella code page %2 ed è stato sostituito.</translation>
    </message>
    <message>
        <source>The letter was saved to %1.
%2 characters could not be written in the code page %3 and were replaced.</source>
        <translation>La lettera è stata salvata in %1.
%2 caratteri non potevano essere scritti nella code page %3 e sono stati sostituiti.</translation>
    </message>
    <message>
        <source>%1 hardware keys are attached to this machine.
KYR Tessra can work with one only. Please remove the others and start KYR Tessra again.</source>
        <translation>A questo computer sono collegate %1 chiavi hardware.
KYR Tessra funziona con una sola. Rimuovere le altre e riavviare KYR Tessra.</translation>
    </message>
    <message>
        <source>KYR Tessra</source>
        <translation>KYR Tessra</translation>
    </message>
    <message>
        <source>Save to file</source>
        <translation>Salva su file</translation>
    </message>
    <message>
        <source>Text (*.txt)</source>
        <translation>File di testo (*.txt)</translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation>Tutti i file (*.*)</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 esiste già.
Sostituirlo?</translation>
    </message>
    <message>
        <source>The letter could not be saved to %1.
%2</source>
        <translation>Impossibile salvare la lettera in %1.
%2</translation>
    </message>
    <message>
        <source>The letter could not be handed to a mail program.
Save writes it to a file that you can attach to an e-mail.</source>
        <translation>Impossibile passare la lettera a un programma di posta.
Con «Salva» la si scrive in un file da allegare a un’e-mail.</translation>
    </message>
    <message>
        <source>The letter has changes that have been neither saved nor e-mailed.
Do you want to save them?</source>
        <translation>La lettera contiene modifiche che non sono state né salvate né inviate per e-mail.
Salvarle?</translation>
    </message>
    <message>
        <source>Licence request %1</source>
        <translation>Richiesta di licenza %1</translation>
    </message>
    <message>
        <source>The letter may arrive incomplete: handed to the mail program as a link, it takes %L1 characters, and some mail programs cut links after %L2.
Save it to a file instead, to attach to an e-mail?</source>
        <translation>La lettera potrebbe arrivare incompleta: passata al programma di posta come link, occupa %L1 caratteri, e alcuni programmi di posta troncano i link oltre %L2.
Salvarla invece in un file da allegare a un’e-mail?</translation>
    </message>
    <message>
        <source>E-mail Anyway</source>
        <translation>Invia comunque</translation>
    </message>
</context>
</TS>
