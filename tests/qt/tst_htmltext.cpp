// An HTML mail part as the text its reader sees (HtmlText, through libxml2's HTML parser): the
// shapes in which mail programs and web mail write a letter. Built where the build reads mail.
#include "mail/htmltext.h"

#include <QTest>

class HtmlTextTest : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
};

void HtmlTextTest::text_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("text");
    QTest::newRow("a block a line, an empty one from a break")
        << QByteArray("<div>To support,</div><div><br></div><div>Host name WS</div>") << QByteArray("UTF-8")
        << "To support,\n\nHost name WS\n";
    QTest::newRow("white space runs are one blank")
        << QByteArray("<p>Host\n   name\t WS</p>") << QByteArray() << "Host name WS\n";
    QTest::newRow("entities and no-break spaces")
        << QByteArray("<p>I&#39;m&nbsp;sending &amp; &lt;here&gt;</p>") << QByteArray()
        << QStringLiteral("I'm\u00A0sending & <here>\n");
    QTest::newRow("table cells apart by the column gap")
        << QByteArray("<table><tr><td>Disk ID (4)</td><td>04EV7AYM6NN5QAJ3</td><td>E987505D</td></tr>"
                      "<tr><td>MAC address (10)</td><td>SDP0</td></tr></table>")
        << QByteArray() << "Disk ID (4)       04EV7AYM6NN5QAJ3       E987505D\nMAC address (10)       SDP0\n";
    QTest::newRow("pre keeps its blanks and lines")
        << QByteArray("<pre>Host name          WS\nMAC  address       XX</pre>") << QByteArray()
        << "Host name          WS\nMAC  address       XX\n";
    QTest::newRow("a quoted reply") << QByteArray(
        "<div>See below</div><blockquote><div>Host name WS</div><blockquote><p>deep</p></blockquote>"
        "</blockquote>") << QByteArray()
                                    << "See below\n> Host name WS\n> > deep\n";
    QTest::newRow("head, style and script left out")
        << QByteArray("<html><head><title>T</title><style>p{}</style></head><body><script>x()</script>"
                      "<p>only this</p></body></html>")
        << QByteArray() << "only this\n";
    QTest::newRow("charset from the part") << QByteArray("<p>Ma\xDF Pr\xFC"
                                                         "fstand</p>")
                                           << QByteArray("windows-1252") << QStringLiteral("Maß Prüfstand\n");
    QTest::newRow("broken markup recovered")
        << QByteArray("<div>Host name WS<div>MAC <b>XX</div>") << QByteArray() << "Host name WS\nMAC XX\n";
}

void HtmlTextTest::text()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, encoding);
    QFETCH(QString, text);
    QCOMPARE(HtmlText::ToText(html, encoding), text);
}

QTEST_GUILESS_MAIN(HtmlTextTest)
#include "tst_htmltext.moc"
