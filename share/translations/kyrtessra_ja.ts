<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>KYRTessraBase</name>
    <message>
        <source>KYRTessra</source>
        <translation>KYRTessra</translation>
    </message>
    <message>
        <source>Please send the following text to  your vendor:</source>
        <translation>以下のテキストを販売元に送信してください:</translation>
    </message>
    <message>
        <source>Licence request letter</source>
        <translation>ライセンス申請書</translation>
    </message>
    <message>
        <source>Vendor logo</source>
        <translation>販売元のロゴ</translation>
    </message>
    <message>
        <source>&lt;b&gt;North America and Mexico&lt;/b&gt;&lt;br&gt;
&lt;b&gt;@FORM_VENDOR_NAME_AMERICA@&lt;/b&gt;&lt;br&gt;
E-mail: &lt;u&gt;@FORM_SUPPORT_EMAIL@&lt;/u&gt; &lt;br&gt;
Fax: @FORM_SUPPORT_FAX@&lt;br&gt;&lt;br&gt;   
Telephone: @FORM_SUPPORT_PHONE@&lt;br&gt;
 (@FORM_SUPPORT_HOURS@)</source>
        <translation>&lt;b&gt;北米およびメキシコ&lt;/b&gt;&lt;br&gt;
&lt;b&gt;@FORM_VENDOR_NAME_AMERICA@&lt;/b&gt;&lt;br&gt;
メール: &lt;u&gt;@FORM_SUPPORT_EMAIL@&lt;/u&gt; &lt;br&gt;
FAX: @FORM_SUPPORT_FAX@&lt;br&gt;&lt;br&gt;   
電話: @FORM_SUPPORT_PHONE@&lt;br&gt;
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
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;その他の国&lt;/span&gt;&lt;br /&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;@FORM_VENDOR_NAME_OTHER@&lt;/span&gt;&lt;br /&gt;メール: &lt;span style=&quot; text-decoration: underline;&quot;&gt;@FORM_SUPPORT_EMAIL@&lt;/span&gt;&lt;br /&gt;FAX: @FORM_SUPPORT_FAX@&lt;br /&gt;&lt;br /&gt;電話: @FORM_SUPPORT_PHONE@&lt;br /&gt;(@FORM_SUPPORT_HOURS@)&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;E-mail</source>
        <translation>メール(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>閉じる(&amp;C)</translation>
    </message>
    <message>
        <source>It is a socket, which cannot hold a file.</source>
        <translation>ソケットであり、ファイルを保持できません。</translation>
    </message>
    <message>
        <source>It is a disk or another block device, which is not written over.</source>
        <translation>ディスクまたはその他のブロック デバイスであり、上書きしません。</translation>
    </message>
    <message>
        <source>It is a FIFO that no program is reading.</source>
        <translation>読み取っているプログラムがない FIFO です。</translation>
    </message>
    <message>
        <source>It is reached through a symbolic link that another user owns in a shared folder; such a link is not followed.</source>
        <translation>共有フォルダー内で他のユーザーが所有するシンボリック リンクを経由しています。このようなリンクはたどりません。</translation>
    </message>
    <message>
        <source>The letter was saved to %1.
1 character could not be written in the code page %2 and was replaced.</source>
        <translation>申請書を %1 に保存しました。
1 文字をコード ページ %2 で書き込めなかったため、置き換えました。</translation>
    </message>
    <message>
        <source>The letter was saved to %1.
%2 characters could not be written in the code page %3 and were replaced.</source>
        <translation>申請書を %1 に保存しました。
%2 文字をコード ページ %3 で書き込めなかったため、置き換えました。</translation>
    </message>
    <message>
        <source>%1 hardware keys are attached to this machine.
KYR Tessra can work with one only. Please remove the others and start KYR Tessra again.</source>
        <translation>このコンピューターには %1 個のハードウェア キーが接続されています。
KYR Tessra で使用できるのは 1 個だけです。他のキーを取り外してから、KYR Tessra を起動し直してください。</translation>
    </message>
    <message>
        <source>KYR Tessra</source>
        <translation>KYR Tessra</translation>
    </message>
    <message>
        <source>Save to file</source>
        <translation>ファイルに保存</translation>
    </message>
    <message>
        <source>Text (*.txt)</source>
        <translation>テキスト ファイル (*.txt)</translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation>すべてのファイル (*.*)</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 は既に存在します。
置き換えますか?</translation>
    </message>
    <message>
        <source>The letter could not be saved to %1.
%2</source>
        <translation>申請書を %1 に保存できませんでした。
%2</translation>
    </message>
    <message>
        <source>The letter could not be handed to a mail program.
Save writes it to a file that you can attach to an e-mail.</source>
        <translation>申請書をメール プログラムに渡せませんでした。
[保存] でファイルに書き出すと、メールに添付できます。</translation>
    </message>
    <message>
        <source>The letter has changes that have been neither saved nor e-mailed.
Do you want to save them?</source>
        <translation>申請書には、保存もメール送信もしていない変更があります。
変更を保存しますか?</translation>
    </message>
    <message>
        <source>Licence request %1</source>
        <translation>ライセンス申請 %1</translation>
    </message>
    <message>
        <source>The letter may arrive incomplete: handed to the mail program as a link, it takes %L1 characters, and some mail programs cut links after %L2.
Save it to a file instead, to attach to an e-mail?</source>
        <translation>申請書が途中で切れて届くおそれがあります。リンクとしてメール プログラムに渡すと %L1 文字になり、%L2 文字を超えるリンクを切り詰めるメール プログラムもあります。
代わりにファイルに保存して、メールに添付しますか?</translation>
    </message>
    <message>
        <source>E-mail Anyway</source>
        <translation>このままメールで送信</translation>
    </message>
</context>
</TS>
