/*
 * Paints a row of equal tiles, each a rounded box with a line-drawn emblem and a name beside it.
 * The table `tiles` drives everything: its order is the order on screen, its hue gives both
 * colours through tileColours, and its emblem picks the branch in drawEmblem. The light and dark
 * variants differ only in the colours worked out from the same hue. All sizes are computed at
 * paint time, so the row follows the width of the widget.
 */
#include "CreditsPicture.h"

#include "theme/Colours.h"
#include "theme/Contrast.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

namespace {

enum class Emblem
{
    Window,
    Database,
    Film,
    Television,
    Catalogue,
    Star
};

struct Tile
{
    const char16_t* name;
    int hue; // 0…359
    Emblem emblem;
};

constexpr Tile tiles[] = {
    {u"Qt", 130, Emblem::Window},         {u"SQLite", 205, Emblem::Database},
    {u"FFmpeg", 100, Emblem::Film},       {u"TVmaze", 170, Emblem::Television},
    {u"TheTVDB", 140, Emblem::Catalogue}, {u"TMDB", 195, Emblem::Star},
};
constexpr int tileCount = int(std::size(tiles));

// Every measure is a fraction of `s`, the shorter side of `r`, taken from the centre, so the
// shapes scale together; only the pen width and corner radii are fixed. The painter's state is
// saved and restored because the pen and brush are changed here.
void drawEmblem(QPainter& p, Emblem emblem, const QRectF& r, const QColor& ink)
{
    p.save();
    p.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    const qreal s = std::min(r.width(), r.height());
    switch (emblem) {
    case Emblem::Window: {
        const QRectF w(c.x() - s * 0.45, c.y() - s * 0.35, s * 0.9, s * 0.7);
        p.drawRoundedRect(w, 3, 3);
        p.drawLine(QPointF(w.left(), w.top() + s * 0.18), QPointF(w.right(), w.top() + s * 0.18));
        break;
    }
    case Emblem::Database: {
        const qreal w = s * 0.7, h = s * 0.2;
        // The top ellipse has its middle at 0.3 s above the centre. The two arcs repeat its lower
        // half 0.25 s and 0.5 s further down, and the side lines are 0.5 s long so that they end
        // exactly where the last arc begins. Qt counts arc angles in sixteenths of a degree,
        // anticlockwise from the right, hence 180 * 16 for both start and span.
        const QRectF top(c.x() - w / 2, c.y() - s * 0.4, w, h);
        p.drawEllipse(top);
        for (int i = 1; i <= 2; ++i)
            p.drawArc(top.translated(0, i * s * 0.25), 180 * 16, 180 * 16);
        p.drawLine(QPointF(top.left(), top.center().y()), QPointF(top.left(), top.center().y() + s * 0.5));
        p.drawLine(QPointF(top.right(), top.center().y()), QPointF(top.right(), top.center().y() + s * 0.5));
        break;
    }
    case Emblem::Film: {
        const QRectF f(c.x() - s * 0.32, c.y() - s * 0.45, s * 0.64, s * 0.9);
        p.drawRect(f);
        p.setBrush(ink);
        for (int i = 0; i < 4; ++i) {
            // The holes start 0.08, 0.29, 0.50 and 0.71 s below the top; the last ends at 0.80 s,
            // inside the strip's 0.9 s. The right column's 0.11 s is the hole's 0.06 s plus the
            // same 0.05 s inset as on the left.
            const qreal y = f.top() + s * 0.08 + i * s * 0.21;
            p.drawRect(QRectF(f.left() + s * 0.05, y, s * 0.06, s * 0.09));
            p.drawRect(QRectF(f.right() - s * 0.11, y, s * 0.06, s * 0.09));
        }
        break;
    }
    case Emblem::Television:
    // Both share the screen and its aerial; the catalogue adds three lines of text on the screen.
    case Emblem::Catalogue: {
        const QRectF screen(c.x() - s * 0.45, c.y() - s * 0.25, s * 0.9, s * 0.6);
        p.drawRoundedRect(screen, 4, 4);
        p.drawLine(QPointF(c.x(), screen.top()), QPointF(c.x() - s * 0.18, c.y() - s * 0.45));
        p.drawLine(QPointF(c.x(), screen.top()), QPointF(c.x() + s * 0.18, c.y() - s * 0.45));
        if (emblem == Emblem::Catalogue) {
            for (int i = 0; i < 3; ++i) {
                const qreal y = screen.top() + s * 0.15 + i * s * 0.14;
                p.drawLine(QPointF(screen.left() + s * 0.15, y), QPointF(screen.right() - s * 0.15, y));
            }
        }
        break;
    }
    case Emblem::Star: {
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            // Ten points, 36 degrees apart, alternate between the outer radius 0.45 s and the
            // inner 0.2 s, which gives five tips. Starting at minus 90 degrees puts the first tip
            // at the top, as y grows downwards.
            const qreal radius = (i % 2 ? 0.2 : 0.45) * s;
            const qreal angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            const QPointF point(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
            i == 0 ? star.moveTo(point) : star.lineTo(point);
        }
        star.closeSubpath();
        p.drawPath(star);
        break;
    }
    }
    p.restore();
}

} // namespace

CreditsPicture::CreditsPicture(bool dark, QWidget* parent) : QWidget(parent), m_dark(dark)
{
    setObjectName(dark ? u"LogosDarktheme"_s : u"LogosLightTheme"_s);
    // The names are painted rather than held in labels, so assistive tools learn them only from
    // this text.
    setAccessibleName(u"Credited: "_s + names().join(u", "_s));
    // Low enough to leave the credit columns of the fixed-size window their room.
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QStringList CreditsPicture::names()
{
    QStringList list;
    for (const Tile& tile : tiles)
        list << QString::fromUtf16(tile.name);
    return list;
}

// `i` indexes `tiles` directly and must lie from 0 to tileCount - 1.
std::pair<QColor, QColor> CreditsPicture::tileColours(int i) const
{
    const int hue = tiles[i].hue;
    // A quiet tint of the tile's hue; the name in a deep (light: dark) shade of the same hue.
    const QColor fill = m_dark ? QColor::fromHsl(hue, 90, 48) : QColor::fromHsl(hue, 110, 222);
    const QColor text = m_dark ? QColor::fromHsl(hue, 60, 235) : QColor::fromHsl(hue, 140, 50);
    // The text colour is passed through readableOn together with the fill it will stand on, so the
    // shade chosen above is a starting point, not necessarily the result.
    return {fill.toRgb(), theme::readableOn(text.toRgb(), fill.toRgb())};
}

QSize CreditsPicture::sizeHint() const
{
    return {6 * 150, 40};
}

void CreditsPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal gap = 14;
    // The gaps lie only between tiles: at a width of 900, five gaps take 70 and each of the six
    // tiles gets about 138.3.
    const qreal width = (this->width() - gap * (tileCount - 1)) / tileCount;
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(14);
    p.setFont(font);
    for (int i = 0; i < tileCount; ++i) {
        const auto [fill, ink] = tileColours(i);
        const QRectF tile(i * (width + gap), 1, width, height() - 2);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(tile, 8, 8);
        const qreal emblemSide = tile.height() - 12;
        const QRectF emblem(tile.left() + 10, tile.top() + 6, emblemSide, emblemSide);
        drawEmblem(p, tiles[i].emblem, emblem, ink);
        p.setPen(ink);
        // At the fixed height of 40 the tile is 38 high and the emblem 26 wide, from 10 to 36; the
        // name starts at 44, leaving 8 pixels between them.
        p.drawText(tile.adjusted(emblemSide + 18, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromUtf16(tiles[i].name));
    }
}

} // namespace kelvo::ui
