<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>KYRTessraBase</name>
    <message>
        <source>KYRTessra</source>
        <translation>KYRTessra</translation>
    </message>
    <message>
        <source>Please send the following text to  your vendor:</source>
        <translation>Veuillez envoyer le texte suivant à votre fournisseur&#xa0;:</translation>
    </message>
    <message>
        <source>Licence request letter</source>
        <translation>Lettre de demande de licence</translation>
    </message>
    <message>
        <source>Vendor logo</source>
        <translation>Logo du fournisseur</translation>
    </message>
    <message>
        <source>&lt;b&gt;North America and Mexico&lt;/b&gt;&lt;br&gt;
&lt;b&gt;@FORM_VENDOR_NAME_AMERICA@&lt;/b&gt;&lt;br&gt;
E-mail: &lt;u&gt;@FORM_SUPPORT_EMAIL@&lt;/u&gt; &lt;br&gt;
Fax: @FORM_SUPPORT_FAX@&lt;br&gt;&lt;br&gt;   
Telephone: @FORM_SUPPORT_PHONE@&lt;br&gt;
 (@FORM_SUPPORT_HOURS@)</source>
        <translation>&lt;b&gt;Amérique du Nord et Mexique&lt;/b&gt;&lt;br&gt;
&lt;b&gt;@FORM_VENDOR_NAME_AMERICA@&lt;/b&gt;&lt;br&gt;
Courriel&#xa0;: &lt;u&gt;@FORM_SUPPORT_EMAIL@&lt;/u&gt; &lt;br&gt;
Télécopie&#xa0;: @FORM_SUPPORT_FAX@&lt;br&gt;&lt;br&gt;   
Téléphone&#xa0;: @FORM_SUPPORT_PHONE@&lt;br&gt;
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
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Autres pays&lt;/span&gt;&lt;br /&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;@FORM_VENDOR_NAME_OTHER@&lt;/span&gt;&lt;br /&gt;Courriel&#xa0;: &lt;span style=&quot; text-decoration: underline;&quot;&gt;@FORM_SUPPORT_EMAIL@&lt;/span&gt;&lt;br /&gt;Télécopie&#xa0;: @FORM_SUPPORT_FAX@&lt;br /&gt;&lt;br /&gt;Téléphone&#xa0;: @FORM_SUPPORT_PHONE@&lt;br /&gt;(@FORM_SUPPORT_HOURS@)&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <source>&amp;E-mail</source>
        <translation>&amp;Courriel</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>It is a socket, which cannot hold a file.</source>
        <translation>Il s’agit d’un socket, qui ne peut pas contenir de fichier.</translation>
    </message>
    <message>
        <source>It is a disk or another block device, which is not written over.</source>
        <translation>Il s’agit d’un disque ou d’un autre périphérique en mode bloc, qui n’est pas écrasé.</translation>
    </message>
    <message>
        <source>It is a FIFO that no program is reading.</source>
        <translation>Il s’agit d’un tube nommé (FIFO) qu’aucun programme ne lit.</translation>
    </message>
    <message>
        <source>It is reached through a symbolic link that another user owns in a shared folder; such a link is not followed.</source>
        <translation>Il est atteint par un lien symbolique qui, dans un dossier partagé, appartient à un autre utilisateur&#xa0;; un tel lien n’est pas suivi.</translation>
    </message>
    <message>
        <source>The letter was saved to %1.
1 character could not be written in the code page %2 and was replaced.</source>
        <translation>La lettre a été enregistrée dans %1.
1 caractère n’a pas pu être écrit dans la page de codes %2 et a été remplacé.</translation>
    </message>
    <message>
        <source>The letter was saved to %1.
%2 characters could not be written in the code page %3 and were replaced.</source>
        <translation>La lettre a été enregistrée dans %1.
%2 caractères n’ont pas pu être écrits dans la page de codes %3 et ont été remplacés.</translation>
    </message>
    <message>
        <source>%1 hardware keys are attached to this machine.
KYR Tessra can work with one only. Please remove the others and start KYR Tessra again.</source>
        <translation>%1 clés matérielles sont branchées sur cet ordinateur.
KYR Tessra ne fonctionne qu’avec une seule. Veuillez retirer les autres et redémarrer KYR Tessra.</translation>
    </message>
    <message>
        <source>KYR Tessra</source>
        <translation>KYR Tessra</translation>
    </message>
    <message>
        <source>Save to file</source>
        <translation>Enregistrer dans un fichier</translation>
    </message>
    <message>
        <source>Text (*.txt)</source>
        <translation>Fichiers texte (*.txt)</translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation>Tous les fichiers (*.*)</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existe déjà.
Voulez-vous le remplacer&#xa0;?</translation>
    </message>
    <message>
        <source>The letter could not be saved to %1.
%2</source>
        <translation>La lettre n’a pas pu être enregistrée dans %1.
%2</translation>
    </message>
    <message>
        <source>The letter could not be handed to a mail program.
Save writes it to a file that you can attach to an e-mail.</source>
        <translation>La lettre n’a pu être transmise à aucun programme de messagerie.
«&#xa0;Enregistrer&#xa0;» l’écrit dans un fichier que vous pouvez joindre à un courriel.</translation>
    </message>
    <message>
        <source>The letter has changes that have been neither saved nor e-mailed.
Do you want to save them?</source>
        <translation>La lettre contient des modifications qui n’ont été ni enregistrées ni envoyées par courriel.
Voulez-vous les enregistrer&#xa0;?</translation>
    </message>
    <message>
        <source>Licence request %1</source>
        <translation>Demande de licence %1</translation>
    </message>
    <message>
        <source>The letter may arrive incomplete: handed to the mail program as a link, it takes %L1 characters, and some mail programs cut links after %L2.
Save it to a file instead, to attach to an e-mail?</source>
        <translation>La lettre risque d’arriver incomplète&#xa0;: transmise au programme de messagerie sous forme de lien, elle compte %L1 caractères, et certains programmes de messagerie coupent les liens au-delà de %L2.
L’enregistrer plutôt dans un fichier, à joindre à un courriel&#xa0;?</translation>
    </message>
    <message>
        <source>E-mail Anyway</source>
        <translation>Envoyer quand même</translation>
    </message>
</context>
</TS>
