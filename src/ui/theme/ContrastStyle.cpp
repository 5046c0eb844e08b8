#include "ContrastStyle.h"

#include "Contrast.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QVariant>

#include <optional>

Q_DECLARE_METATYPE(kelvo::ui::theme::ButtonColours)

using namespace Qt::StringLiterals;

namespace kelvo::ui::theme {

namespace {

const char* const flatButtonsProperty = "kelvoFlatButtons";
// The flat button's box: a border of a pixel with rounded corners, then room around the caption.
constexpr int flatBorder = 1;
constexpr qreal flatRadius = 3;
constexpr int flatPaddingX = 10;
constexpr int flatPaddingY = 3;

// The flat look of the push buttons in `widget`'s window, or of the window that owns it.
std::optional<ButtonColours> flatColours(const QWidget* widget)
{
    if (!qobject_cast<const QPushButton*>(widget))
        return std::nullopt;
    const QWidget* root = widget;
    while (root->parentWidget())
        root = root->parentWidget();
    const QVariant colours = root->property(flatButtonsProperty);
    if (!colours.isValid())
        return std::nullopt;
    return colours.value<ButtonColours>();
}

QRect flatContents(const QRect& rect)
{
    const int x = flatBorder + flatPaddingX;
    const int y = flatBorder + flatPaddingY;
    return rect.adjusted(x, y, -x, -y);
}

QColor borderFor(const QStyleOption* option)
{
    const QPalette::ColorGroup group =
        option->state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    // A field with the focus keeps the style's mark of it, in a colour that is seen as well.
    if (option->state & QStyle::State_HasFocus)
        return readableOn(option->palette.color(group, QPalette::Highlight),
                          {option->palette.color(group, QPalette::Window)}, controlContrast);
    return controlBorder(option->palette, group);
}

void strokeRect(QPainter* painter, const QRect& rect, const QColor& colour, qreal radius = 0)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, radius > 0);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(colour, 1));
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (radius > 0)
        painter->drawRoundedRect(r, radius, radius);
    else
        painter->drawRect(r);
    painter->restore();
}

// A standard icon of the style, read from its files when first drawn or measured. Asked for by
// every menu bar as it is made, for a button that shows only when the menus do not fit, its
// files make Qt load each of its image plugins to learn their format: milliseconds of the start.
// An engine is asked in device pixels, a QIcon in logical ones at a pixel ratio: each call
// below asks the style's icon what its own engine would have been asked.
class DeferredIconEngine : public QIconEngine
{
public:
    DeferredIconEngine(QStyle* style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
        : m_style(style), m_which(which), m_direction(direction)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // As a pixmap engine paints: the rectangle is already fitted and aligned.
        const QPaintDevice* device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, icon().pixmap(rect.size(), ratio, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // Above a ratio of 1 the icon would scale the size once more; its pixmap of that
        // many pixels has the size its engine answers.
        if (qApp->devicePixelRatio() > 1)
            return icon().pixmap(size, 1.0, mode, state).size();
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap((QSizeF(size) / scale).toSize(), scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addFile(fileName, size, mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return u"KelvoDeferredIconEngine"_s; }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    QIcon& icon()
    {
        if (!m_icon) {
            QStyleOption option;
            option.direction = m_direction;
            // A style replaced meanwhile: the one of the application draws the arrow.
            const QStyle* style = m_style ? m_style.data() : QApplication::style();
            m_icon = style->standardIcon(m_which, &option);
        }
        return *m_icon;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    Qt::LayoutDirection m_direction;
    std::optional<QIcon> m_icon;
};

} // namespace

QIcon ContrastStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                  const QWidget* widget) const
{
    if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    // The arrow points along the reading direction of now, as the style would draw it.
    const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
    return QIcon(new DeferredIconEngine(baseStyle(), icon, direction));
}

void ContrastStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (!(option->state & State_Enabled))
        return; // a disabled control is meant to recede
    switch (element) {
    case PE_IndicatorCheckBox:
        strokeRect(painter, option->rect, borderFor(option));
        break;
    case PE_IndicatorRadioButton: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        // A ring a pixel and a half wide whose inner pixels are fully covered.
        painter->setPen(QPen(borderFor(option), 1.5));
        const QRectF r = QRectF(option->rect).adjusted(1.25, 1.25, -1.25, -1.25);
        const qreal side = std::min(r.width(), r.height());
        QRectF circle(0, 0, side, side);
        circle.moveCenter(r.center());
        painter->drawEllipse(circle);
        painter->restore();
        break;
    }
    case PE_FrameLineEdit:
        // Line edits inside spin boxes and combo boxes get their frame from those.
        if (widget && widget->parentWidget() &&
            (widget->parentWidget()->inherits("QAbstractSpinBox") ||
             widget->parentWidget()->inherits("QComboBox")))
            break;
        strokeRect(painter, option->rect, borderFor(option), 2);
        break;
    case PE_Frame:
        // Text areas; lists and grids have theirs from PE_Frame as well, and gain by it.
        strokeRect(painter, option->rect, borderFor(option));
        break;
    default:
        break;
    }
}

void ContrastStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (!(option->state & State_Enabled))
        return;
    if (control == CC_SpinBox) {
        const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        if (spin && spin->frame)
            strokeRect(painter, option->rect, borderFor(option), 2);
    } else if (control == CC_ComboBox) {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (combo && combo->editable && combo->frame)
            strokeRect(painter, option->rect, borderFor(option), 2);
    }
}

void ContrastStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    const std::optional<ButtonColours> flat =
        button && element == CE_PushButton ? flatColours(widget) : std::nullopt;
    if (!flat) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const bool enabled = option->state & State_Enabled;
    QColor top = flat->normalStart, bottom = flat->normalEnd;
    QColor text = enabled ? flat->text : flat->border;
    if (enabled && (option->state & State_Sunken)) {
        top = flat->hoverEnd;
        bottom = flat->hoverStart;
        text = flat->hoverText;
    } else if (enabled && (option->state & State_MouseOver)) {
        top = flat->hoverStart;
        bottom = flat->hoverEnd;
        text = flat->hoverText;
    }
    const QRect& rect = option->rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient gradient(0, rect.top() + flatBorder, 0, rect.bottom() + 1 - flatBorder);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter->setBrush(gradient);
    painter->setPen(QPen(flat->border, flatBorder));
    // The pen runs half a pixel inside the edge: the outer edge keeps the full radius.
    const qreal radius = flatRadius - 0.5;
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->restore();

    QStyleOptionButton label(*button);
    label.rect = flatContents(rect);
    label.palette.setColor(QPalette::ButtonText, text);
    label.state &= ~(State_On | State_Sunken); // the caption stays where it is when pressed
    QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);
    if (option->state & State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*button);
        focus.rect = label.rect;
        proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }
}

QSize ContrastStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                      const QWidget* widget) const
{
    if (type == CT_PushButton && flatColours(widget)) {
        const int x = flatBorder + flatPaddingX;
        const int y = flatBorder + flatPaddingY;
        return size + QSize(2 * x, 2 * y);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect ContrastStyle::subElementRect(SubElement element, const QStyleOption* option,
                                    const QWidget* widget) const
{
    if ((element == SE_PushButtonContents || element == SE_PushButtonFocusRect) && flatColours(widget))
        return flatContents(option->rect);
    return QProxyStyle::subElementRect(element, option, widget);
}

void setFlatButtons(QWidget* window, const ButtonColours& colours)
{
    const QVariant value = QVariant::fromValue(colours);
    if (window->property(flatButtonsProperty) == value)
        return;
    window->setProperty(flatButtonsProperty, value);
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        button->updateGeometry();
        button->update();
    }
}

void useContrastStyle()
{
    if (qobject_cast<ContrastStyle*>(QApplication::style()))
        return;
    // A style of the same kind as the one in use: the proxy takes it over.
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(new ContrastStyle(base));
}

} // namespace kelvo::ui::theme
