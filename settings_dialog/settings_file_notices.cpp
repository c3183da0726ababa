/*
 * Turns a settings file notice into one translated message: either the unreadable file was kept as
 * a copy, or saving fails for a stated cause. The cause is translated on its own and set into the
 * longer sentence.
 */
#include "settings_dialog/settings_file_notices.h"

#include "ui/i18n.h"

namespace velqa {

namespace {

const char* const kNoticeContext = "SettingsFile";

QString cause_words(SettingsFileNotice::Cause cause)
{
    switch (cause) {
    case SettingsFileNotice::Cause::folder_not_writable:
        return velqa::tr("its folder cannot be written", kNoticeContext);
    case SettingsFileNotice::Cause::disk_full:
        return velqa::tr("the disk is full", kNoticeContext);
    // Both fall through to the general wording, so a notice without a known cause still reads as a
    // full sentence.
    case SettingsFileNotice::Cause::file_not_written:
    case SettingsFileNotice::Cause::none:
        break;
    }
    return velqa::tr("the file cannot be written", kNoticeContext);
}

} // namespace

QString settings_notice_words(const SettingsFileNotice& notice)
{
    if (notice.kind == SettingsFileNotice::Kind::kept_aside)
        return velqa::tr("The settings file %1 could not be read whole. The file as it was is kept as %2; the "
                         "settings that could not be read take their defaults.",
                         kNoticeContext)
            .arg(notice.file, notice.copy);
    // The two-argument arg() fills both places in one pass, so a file name that itself contains
    // "%2" is not filled in again.
    return velqa::tr("Settings cannot be saved to %1: %2. Changes made now are lost when the program ends unless "
                     "the file can be written again before.",
                     kNoticeContext)
        .arg(notice.file, cause_words(notice.cause));
}

} // namespace velqa
