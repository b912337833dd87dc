/*
 * Checks that styled runs exported as HTML and as RTF escape each format's markup characters, keep
 * a style's colours and weight, and write a CR LF pair as one line end.
 */
#include "core/editor/styledexport.h"

#include <gtest/gtest.h>

using namespace loftwing;

TEST(StyledExport, MarkupInTheTextIsEscapedAndColoursKept)
{
    // Style 0 is the default; style 1 has blue text on white and is bold.
    const QList<styledexport::Style> styles = {styledexport::Style{}, styledexport::Style{0x0000FF, 0xFFFFFF, true, false}};
    // Each run pairs its text with an index into styles.
    const QList<styledexport::Run> runs = {{QStringLiteral("<b>&"), 1}, {QStringLiteral(" {x}\\ \u00fc\r\nende"), 0}};

    const QString html = QString::fromUtf8(styledexport::html(QStringLiteral("a<b"), QStringLiteral("Mono"), styles, runs));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>a&lt;b</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"s1\">&lt;b&gt;&amp;</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral(".s1 { color: #0000ff; background: #ffffff; font-weight: bold; }")));
    EXPECT_TRUE(html.contains(QStringLiteral("\u00fc\nende"))) << "one line end, no CR";

    const QByteArray rtf = styledexport::rtf(QStringLiteral("Mono"), 10, styles, runs);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("\\red0\\green0\\blue255;"));
    EXPECT_TRUE(rtf.contains("{\\cf3\\highlight4\\b <b>&}"));
    EXPECT_TRUE(rtf.contains(" \\{x\\}\\\\ \\u252?\\par\nende")) << rtf.constData();
    EXPECT_TRUE(rtf.endsWith("}\n"));
}
