#include "settings_dialog/pages/translation/provider_card.h"

#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/pages/translation/page_style.h"
#include "settings_dialog/pages/translation/provider_actions.h"
#include "settings_dialog/pages/translation/provider_quota.h"
#include "settings_dialog/pages/translation/provider_state.h"
#include "settings_dialog/pages/translation/translation_page.h"
#include "settings_dialog/provider_fields.h"
#include "settings_dialog/search/search_tags.h"
#include "settings_dialog/settings_page_kit.h"
#include "ui/color_text.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fold_box.h"
#include "ui/kit/inputs.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/setting_cards.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace velqa {

namespace {

constexpr int kRowHeight = 68;
constexpr int kLabelWidth = 135;

QBoxLayout* row_layout(QBoxLayout* layout)
{
    layout->setContentsMargins(dialog_px(16), dialog_px(12), setting_card_right_margin(), dialog_px(12));
    layout->setSpacing(dialog_px(10));
    return layout;
}

PushButton* make_row_button(const QString& text, QWidget* parent)
{
    auto* button = new PushButton(text, parent);
    button->setFixedHeight(dialog_px(32));
    fit_min_width(button, 60, 28);
    return button;
}

QString rgba_text(QColor color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(alpha));
}

void style_badge(QLabel* badge, bool in_use)
{
    const QColor color = in_use ? token_color(&UIThemeTokens::success) : token_color(&UIThemeTokens::text_secondary);
    const QString text_color = in_use ? theme_tokens().success : theme_tokens().text_secondary;
    set_class_style_sheet(badge, QStringLiteral("color: %1; background: transparent; border: 1px solid %2; "
                                                "border-radius: %3px; padding: %4px %5px; font: %6px %7;")
                                     .arg(text_color, rgba_text(color, 0.5))
                                     .arg(dialog_px(4))
                                     .arg(dialog_px(1))
                                     .arg(dialog_px(6))
                                     .arg(dialog_px(11))
                                     .arg(ui_font_family_css));
}

// A secret edit starts masked; the button shows it until pressed again.
void add_reveal_button(QHBoxLayout* layout, QWidget* row, QLineEdit* edit)
{
    PushButton* button = make_row_button(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Show")), row);
    QObject::connect(button, &QPushButton::clicked, button, [edit = QPointer<QLineEdit>(edit), button] {
        if (!edit)
            return;
        const bool masked = edit->echoMode() == QLineEdit::Password;
        edit->setEchoMode(masked ? QLineEdit::Normal : QLineEdit::Password);
        button->setText(masked ? settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Hide"))
                               : settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Show")));
        fit_min_width(button, 60, 28);
    });
    layout->addWidget(button);
}

// Under an endpoint field: shown while the typed address would carry a key over plain http.
void add_endpoint_warning(QVBoxLayout* outer, QWidget* row, QLineEdit* edit)
{
    auto* warning = new PlainLabel(insecure_endpoint_warning(), row);
    warning->setObjectName(QStringLiteral("EndpointWarning"));
    warning->setWordWrap(true);
    warning->setContentsMargins(dialog_px(kLabelWidth) + dialog_px(10), 0, 0, 0);
    const auto restyle = [warning] {
        set_class_style_sheet(warning, QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                                           .arg(theme_tokens().danger)
                                           .arg(dialog_px(12)));
    };
    restyle();
    QObject::connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, warning, restyle);
    const auto follow = [warning](const QString& text) { warning->setVisible(is_insecure_endpoint(text)); };
    follow(edit->text());
    QObject::connect(edit, &QLineEdit::textChanged, warning, follow);
    outer->addWidget(warning);
}

std::pair<QWidget*, QWidget*> build_text_row(const std::shared_ptr<ProviderState>& state, QWidget* parent,
                                             const ProviderField& field, const QString& provider_id)
{
    auto* row = new WhiteCard(parent);
    auto* outer = new QVBoxLayout(row);
    row_layout(outer)->setSpacing(dialog_px(4));
    auto* line = new QHBoxLayout();
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(dialog_px(10));
    outer->addLayout(line);

    auto* label = new PlainLabel(settings_tr(field.label.toUtf8().constData()), row);
    apply_text_style(label, 14, false, QStringLiteral("font-weight: 400;"), false);
    label->setFixedWidth(dialog_px(kLabelWidth));
    label->setWordWrap(true);
    line->addWidget(label);
    set_search_labels(row, label);

    auto* edit = new LineEdit(row);
    edit->setText(provider_fields::read_stored_value(state->settings, field).toString());
    if (!field.placeholder.isEmpty())
        edit->setPlaceholderText(settings_tr(field.placeholder.toUtf8().constData()));
    if (field.secret)
        edit->setEchoMode(QLineEdit::Password);
    line->addWidget(edit, 1);
    if (field.secret)
        add_reveal_button(line, row, edit);
    if (field.kind == ProviderFieldKind::Model) {
        PushButton* fetch = make_row_button(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Fetch Models")), row);
        QObject::connect(
            fetch, &QPushButton::clicked, fetch,
            [weak = std::weak_ptr<ProviderState>(state), provider_id, edit = QPointer<QLineEdit>(edit), fetch] {
                const std::shared_ptr<ProviderState> held = weak.lock();
                if (held && edit)
                    start_model_fetch(held, provider_id, edit, fetch);
            });
        line->addWidget(fetch);
    }
    if (field.key.endsWith(QLatin1String("_base_url")))
        add_endpoint_warning(outer, row, edit);
    row->setMinimumHeight(dialog_px(kRowHeight));
    return {row, edit};
}

QWidget* build_header(const std::shared_ptr<TranslationPage>& page, const ProviderMetadata& metadata, QWidget* card)
{
    ProviderStatus& status = page->status[metadata.id];
    auto* header = new WhiteCard(card);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(dialog_px(16), dialog_px(12), setting_card_right_margin(), dialog_px(13));
    layout->setSpacing(dialog_px(4));

    auto* title_bar = new QWidget(header);
    title_bar->setMinimumHeight(dialog_px(34));
    auto* bar = new QHBoxLayout(title_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(dialog_px(8));
    auto* name = new PlainLabel(settings_tr(metadata.display_name.toUtf8().constData()), title_bar);
    apply_text_style(name, 14, true, QString(), false);
    bar->addWidget(name, 0, Qt::AlignVCenter);
    status.in_use_badge = make_badge(title_bar, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "In Use")), true);
    bar->addWidget(status.in_use_badge, 0, Qt::AlignVCenter);
    status.not_configured_badge =
        make_badge(title_bar, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Not Configured")), false);
    bar->addWidget(status.not_configured_badge, 0, Qt::AlignVCenter);
    bar->addStretch(1);
    PushButton* use = make_row_button(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Use This")), title_bar);
    status.use_button = use;
    QObject::connect(use, &QPushButton::clicked, use, [weak = std::weak_ptr<TranslationPage>(page), id = metadata.id] {
        const auto held = weak.lock();
        if (!held || !held->provider_combo)
            return;
        const int index = held->provider_combo->findData(id, Qt::UserRole, Qt::MatchFixedString);
        if (index >= 0)
            held->provider_combo->setCurrentIndex(index);
    });
    bar->addWidget(use);
    layout->addWidget(title_bar);

    const QString description = describe_provider(metadata);
    QLabel* description_label = nullptr;
    if (!description.isEmpty()) {
        description_label = new PlainLabel(description, header);
        description_label->setTextFormat(Qt::RichText);
        description_label->setWordWrap(true);
        description_label->setOpenExternalLinks(true);
        apply_text_style(description_label, 12, false, QString(), true);
        layout->addWidget(description_label);
    }
    set_search_labels(header, name, description_label);
    if (provider_quota_info(*page->state, metadata.id, std::nullopt).valid) {
        layout->addSpacing(dialog_px(5));
        auto* quota_bar = new QuotaBar(header);
        quota_bar->setFixedHeight(dialog_px(4));
        layout->addWidget(quota_bar);
        auto* quota_label = new PlainLabel(header);
        quota_label->setObjectName(QStringLiteral("ProviderQuota"));
        quota_label->setWordWrap(true);
        apply_text_style(quota_label, 12, false, QString(), true);
        layout->addWidget(quota_label);
        status.quota_bar = quota_bar;
        status.quota_label = quota_label;
    }
    return header;
}

void add_advanced_section(const std::shared_ptr<ProviderState>& state, QVBoxLayout* layout, QWidget* card,
                          const std::vector<ProviderField>& folded, const QString& provider_id)
{
    QStringList labels;
    for (const ProviderField& field : folded)
        labels.append(settings_tr(field.label.toUtf8().constData()));
    auto* row = new DisclosureRow(labels.join(QStringLiteral(" \u00B7 ")), card);
    layout->addWidget(row);
    auto* fold = new FoldBox(card);
    fold->setVeil([] { return blended_surface_color(); }, dialog_px(4));
    auto* body = new QVBoxLayout(fold->body());
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(dialog_px(4));
    for (const ProviderField& field : folded) {
        auto [field_row, control] = build_field_row(state, fold->body(), field, provider_id);
        state->field_controls.insert(field.key, control);
        add_surface_widget(body, field_row);
    }
    layout->addWidget(fold);
    QObject::connect(row, &QAbstractButton::toggled, fold, [fold](bool checked) { fold->setExpanded(checked, true); });
    // A search hit inside opens the section at once, without the animation.
    set_search_reveal(fold, [fold, row] {
        const bool blocked = row->blockSignals(true);
        row->setChecked(true);
        row->blockSignals(blocked);
        row->update();
        fold->setExpanded(true, false);
    });
}

QWidget* build_footer(const std::shared_ptr<ProviderState>& state, QWidget* card, const QString& provider_id)
{
    auto* footer = new WhiteCard(card);
    auto* layout = new QHBoxLayout(footer);
    row_layout(layout);
    auto* status = new PlainLabel(footer);
    status->setWordWrap(true);
    status->setTextInteractionFlags(status->textInteractionFlags() | Qt::TextSelectableByMouse);
    apply_text_style(status, 12, false, QString(), true);
    layout->addWidget(status, 1);
    state->status_labels.insert(provider_id, status);
    PushButton* test = make_row_button(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Test Connection")), footer);
    QObject::connect(test, &QPushButton::clicked, test,
                     [weak = std::weak_ptr<ProviderState>(state), provider_id, test] {
                         if (const std::shared_ptr<ProviderState> held = weak.lock())
                             start_connection_test(held, provider_id, test);
                     });
    layout->addWidget(test);
    footer->setMinimumHeight(dialog_px(kRowHeight));
    footer->setSurfaceVisible(true);
    return footer;
}

void track_changes(const std::shared_ptr<TranslationPage>& page, const ProviderMetadata& metadata, QWidget* card)
{
    const std::weak_ptr<TranslationPage> weak = page;
    const auto changed = [weak, id = metadata.id] {
        if (const auto held = weak.lock())
            on_provider_fields_changed(*held, id);
    };
    for (const ProviderField& field : all_fields(metadata)) {
        QWidget* control = page->state->field_controls.value(field.key);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            QObject::connect(edit, &QLineEdit::textChanged, card, changed);
        else if (auto* toggle = qobject_cast<SwitchButton*>(control))
            QObject::connect(toggle, &SwitchButton::checkedChanged, card, changed);
    }
}

} // namespace

DisclosureRow::DisclosureRow(const QString& summary_text, QWidget* parent)
    : QAbstractButton(parent), summary(summary_text)
{
    setText(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Advanced")));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(dialog_px(52));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, qOverload<>(&QWidget::update));
}

QSize DisclosureRow::sizeHint() const
{
    return {dialog_px(200), dialog_px(52)};
}

void DisclosureRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const int radius = dialog_px(4);
    p.setPen(token_color(&UIThemeTokens::card_stroke));
    p.setBrush(token_color(&UIThemeTokens::card_fill));
    p.drawRoundedRect(box, radius, radius);
    if (underMouse() || hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(token_color(&UIThemeTokens::subtle_fill_hover));
        p.drawRoundedRect(box, radius, radius);
    }
    const double a = dialog_px(8);
    const double left = dialog_px(16);
    const double cx = left + a / 2;
    const double cy = height() / 2.0;
    const double q = a / 4;
    QPen pen(token_color(&UIThemeTokens::text_secondary), std::max(1.2, dialog_px(15) / 10.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (isChecked()) {
        const QPointF points[] = {{cx - a / 2, cy - q}, {cx, cy + q}, {cx + a / 2, cy - q}};
        p.drawPolyline(points, 3);
    } else {
        const QPointF points[] = {{cx - q, cy - a / 2}, {cx + q, cy}, {cx - q, cy + a / 2}};
        p.drawPolyline(points, 3);
    }
    const QFont title_font = page_font(14, 400);
    p.setFont(title_font);
    p.setPen(token_color(&UIThemeTokens::text_primary));
    const int x = int(left + a) + dialog_px(10);
    const int title_width = QFontMetrics(title_font).horizontalAdvance(text());
    p.drawText(QRect(x, 0, title_width, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (isChecked() || summary.isEmpty())
        return;
    const int summary_x = x + title_width + dialog_px(10);
    const int room = width() - summary_x - setting_card_right_margin();
    if (room <= 0)
        return;
    const QFont summary_font = page_font(12, 400);
    p.setFont(summary_font);
    p.setPen(token_color(&UIThemeTokens::text_secondary));
    p.drawText(QRect(summary_x + 1, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(summary_font).elidedText(summary, Qt::ElideRight, room));
}

QWidget* build_provider_card(const std::shared_ptr<TranslationPage>& page, const ProviderMetadata& metadata,
                             QWidget* parent)
{
    const std::shared_ptr<ProviderState>& state = page->state;
    auto* card = new QWidget(parent);
    card->setProperty("provider_id", metadata.id);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(dialog_px(4));
    add_surface_widget(layout, build_header(page, metadata, card));

    std::vector<ProviderField> folded;
    for (const ProviderField& field : all_fields(metadata)) {
        if (field.advanced) {
            folded.push_back(field);
            continue;
        }
        auto [row, control] = build_field_row(state, card, field, metadata.id);
        state->field_controls.insert(field.key, control);
        add_surface_widget(layout, row);
    }
    for (const char* option : {"split_sentences", "preserve_formatting"}) {
        if (metadata.supported_options.contains(QString::fromLatin1(option)))
            add_split_option(page, layout, card, QString::fromLatin1(option));
    }
    if (!folded.empty())
        add_advanced_section(state, layout, card, folded, metadata.id);
    layout->addWidget(build_footer(state, card, metadata.id));
    track_changes(page, metadata, card);
    return card;
}

std::pair<QWidget*, QWidget*> build_field_row(const std::shared_ptr<ProviderState>& state, QWidget* parent,
                                              const ProviderField& field, const QString& provider_id)
{
    if (field.kind != ProviderFieldKind::Toggle)
        return build_text_row(state, parent, field, provider_id);
    const QString description =
        field.description.isEmpty() ? QString() : settings_tr(field.description.toUtf8().constData());
    auto [row, toggle] = build_switch_row(parent, settings_tr(field.label.toUtf8().constData()), description,
                                          provider_fields::read_stored_value(state->settings, field).toBool());
    return {row, toggle};
}

std::pair<QWidget*, SwitchButton*> build_switch_row(QWidget* parent, const QString& title, const QString& description,
                                                    bool checked)
{
    auto* row = new WhiteCard(parent);
    auto* layout = new QHBoxLayout(row);
    row_layout(layout);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(dialog_px(2));
    auto* title_label = new PlainLabel(title, row);
    apply_text_style(title_label, 14, false, QStringLiteral("font-weight: 400;"), false);
    texts->addWidget(title_label);
    QLabel* description_label = nullptr;
    if (!description.isEmpty()) {
        description_label = new PlainLabel(description, row);
        description_label->setWordWrap(true);
        apply_text_style(description_label, 12, false, QString(), true);
        texts->addWidget(description_label);
    }
    set_search_labels(row, title_label, description_label);
    layout->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch(row);
    toggle->setChecked(checked);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    row->setMinimumHeight(dialog_px(kRowHeight));
    return {row, toggle};
}

SettingBinding split_sentences_binding()
{
    return typed_binding<&ToolSettingsManager::translation_split_sentences, bool,
                         &ToolSettingsManager::set_translation_split_sentences>(
        QStringLiteral("split_sentences_toggle"), QStringLiteral("translation_split_sentences"),
        ControlAdapter::toggle);
}

SettingBinding preserve_formatting_binding()
{
    return typed_binding<&ToolSettingsManager::translation_preserve_formatting, bool,
                         &ToolSettingsManager::set_translation_preserve_formatting>(
        QStringLiteral("preserve_formatting_toggle"), QStringLiteral("translation_preserve_formatting"),
        ControlAdapter::toggle);
}

void add_split_option(const std::shared_ptr<TranslationPage>& page, QBoxLayout* layout, QWidget* parent,
                      const QString& option_name)
{
    struct Option {
        const char* name;
        const char* title;
        const char* description;
        bool (ToolSettingsManager::*read)() const;
        SettingBinding (*binding)();
    };
    static const Option options[] = {
        {"split_sentences", QT_TRANSLATE_NOOP("SettingsDialog", "Ignore Line Breaks"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Merge multi-line text for better translation"),
         &ToolSettingsManager::translation_split_sentences, &split_sentences_binding},
        {"preserve_formatting", QT_TRANSLATE_NOOP("SettingsDialog", "Preserve Formatting"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Keep original text formatting"),
         &ToolSettingsManager::translation_preserve_formatting, &preserve_formatting_binding},
    };
    const auto it = std::find_if(std::begin(options), std::end(options), [&option_name](const Option& each) {
        return option_name == QLatin1String(each.name);
    });
    if (it == std::end(options))
        return;
    PageContext* context = page->context;
    auto [row, toggle] = build_switch_row(parent, settings_tr(it->title), settings_tr(it->description),
                                          (context->settings()->*it->read)());
    add_surface_widget(layout, row);
    QList<QPointer<SwitchButton>>& switches = page->option_switches[option_name];
    // The first card that shows the option provides the control the dialog saves.
    if (switches.isEmpty())
        context->bind_setting(it->binding(), toggle);
    switches.append(toggle);
    QObject::connect(toggle, &SwitchButton::checkedChanged, toggle,
                     [weak = std::weak_ptr<TranslationPage>(page), option_name, source = toggle](bool checked) {
                         const auto held = weak.lock();
                         if (!held)
                             return;
                         for (const QPointer<SwitchButton>& other : held->option_switches.value(option_name)) {
                             if (!other || other == source || other->isChecked() == checked)
                                 continue;
                             const bool blocked = other->blockSignals(true);
                             other->setChecked(checked);
                             other->blockSignals(blocked);
                         }
                     });
}

void add_surface_widget(QBoxLayout* layout, QWidget* widget)
{
    if (auto* surface = qobject_cast<CardSurface*>(widget))
        surface->setSurfaceVisible(true);
    layout->addWidget(widget);
}

QLabel* make_badge(QWidget* parent, const QString& text, bool in_use)
{
    auto* badge = new PlainLabel(text, parent);
    style_badge(badge, in_use);
    QObject::connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, badge,
                     [badge, in_use] { style_badge(badge, in_use); });
    return badge;
}

QString keep_urls_whole(const QString& text)
{
    static const QRegularExpression address(QStringLiteral(R"(https?://[\w.:/%?#=&-]+)"));
    QString out;
    qsizetype last = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(last, match.capturedStart() - last);
        const QString url = match.captured();
        for (qsizetype i = 0; i < url.size(); ++i) {
            if (i > 0)
                out += QChar(0x2060);
            out += url.at(i);
        }
        last = match.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

QString describe_provider(const ProviderMetadata& metadata)
{
    QStringList parts;
    if (!metadata.description.isEmpty())
        parts.append(keep_urls_whole(settings_tr(metadata.description.toUtf8().constData())).toHtmlEscaped());
    if (!metadata.link_url.isEmpty()) {
        const QString link_text =
            metadata.link_text.isEmpty() ? metadata.link_url : settings_tr(metadata.link_text.toUtf8().constData());
        parts.append(QStringLiteral("<a href=\"%1\" style=\"color: %2;\">%3</a>")
                         .arg(metadata.link_url, kit_accent, link_text.toHtmlEscaped()));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace velqa
