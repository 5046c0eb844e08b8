// The style's icons that the program reads only when they are first drawn: each draws, measures
// and scales as the style's own icon would, in either reading direction. Run at the usual pixel
// ratio and, registered once more, at 125 %.
#include "theme/ContrastStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>

using namespace Qt::StringLiterals;
using kelvo::ui::theme::ContrastStyle;

namespace {

QImage painted(const QIcon& icon, qreal ratio, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    QImage image((QSizeF(40, 30) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, rect, Qt::AlignCenter, mode, state);
    return image;
}

} // namespace

class StyleIconsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The second registration runs at the ratio it asks for, or it would repeat the first.
        if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
            QCOMPARE(qApp->devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
        m_style = new ContrastStyle(QStyleFactory::create(u"Fusion"_s));
    }
    void cleanupTestCase() { delete m_style; }
    void cleanup() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    void deferredIconsDrawAsTheStyles_data()
    {
        QTest::addColumn<QStyle::StandardPixmap>("which");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("byOption");
        for (const auto& [which, name] : {std::pair{QStyle::SP_ToolBarHorizontalExtensionButton, "menu bar"},
                                          {QStyle::SP_ToolBarVerticalExtensionButton, "tool bar"}}) {
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                const char* reading = direction == Qt::LeftToRight ? "left to right" : "right to left";
                QTest::addRow("%s, %s, by the option", name, reading) << which << direction << true;
                QTest::addRow("%s, %s, by the application", name, reading) << which << direction << false;
            }
        }
    }
    void deferredIconsDrawAsTheStyles()
    {
        QFETCH(QStyle::StandardPixmap, which);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, byOption);
        const Qt::LayoutDirection other = direction == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight;
        QStyleOption option;
        option.direction = direction;
        // Given by the option, the direction wins over the application's; given by the
        // application, it is the one of the moment the icon was asked for, not of its first use.
        QGuiApplication::setLayoutDirection(byOption ? other : direction);
        const QIcon deferred = m_style->standardIcon(which, byOption ? &option : nullptr);
        const QIcon expected = m_style->baseStyle()->standardIcon(which, byOption ? &option : nullptr);
        QGuiApplication::setLayoutDirection(other);

        QVERIFY(!expected.availableSizes().isEmpty());
        QVERIFY(!deferred.isNull());
        QCOMPARE(deferred.availableSizes(), expected.availableSizes());
        const QList<QSize> sizes{{16, 16}, {9, 9}, {9, 12}, {20, 14}, {8, 5}, {32, 32}, {64, 24}};
        for (const QSize& size : sizes)
            QCOMPARE(deferred.actualSize(size), expected.actualSize(size));
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
                for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
                    for (const QSize& size : sizes)
                        QCOMPARE(deferred.pixmap(size, ratio, mode, state).toImage(),
                                 expected.pixmap(size, ratio, mode, state).toImage());
                }
                for (const qreal ratio : {1.0, 2.0}) {
                    for (const QRect& rect : {QRect(3, 2, 20, 14), QRect(0, 0, 16, 16), QRect(5, 1, 9, 27)})
                        QCOMPARE(painted(deferred, ratio, rect, mode, state),
                                 painted(expected, ratio, rect, mode, state));
                }
            }
        }
        // A picture added to a copy joins the arrow's own, and leaves the original as it was.
        QIcon more = deferred;
        QIcon moreExpected = expected;
        QPixmap square(10, 10);
        square.fill(Qt::red);
        more.addPixmap(square);
        moreExpected.addPixmap(square);
        QCOMPARE(more.availableSizes(), moreExpected.availableSizes());
        QCOMPARE(deferred.availableSizes(), expected.availableSizes());
    }

    // An icon first drawn after its style was replaced still shows the arrow.
    void anIconOutlivesItsStyle()
    {
        auto* style = new ContrastStyle(QStyleFactory::create(u"Fusion"_s));
        const QIcon deferred = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        delete style;
        const QIcon expected =
            QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        QVERIFY(!deferred.isNull());
        QCOMPARE(deferred.pixmap(QSize(16, 16), 1.0).toImage(),
                 expected.pixmap(QSize(16, 16), 1.0).toImage());
    }

private:
    ContrastStyle* m_style = nullptr;
};

QTEST_MAIN(StyleIconsTest)
#include "tst_styleicons.moc"
