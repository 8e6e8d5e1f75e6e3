#include "chartprogram/catalogue/ChartLibraryForms.h"

#include "chartprogram/catalogue/TCM93Inspector.h"
#include "chartprogram/catalogue/TCm93Update.h"
#include "chartprogram/catalogue/TSupplementaryDlg.h"
#include "chartprogram/catalogue/TFormCC.h"
#include "chartprogram/catalogue/TFormCCErrorReport.h"
#include "chartprogram/catalogue/TFormCCNewDBName.h"
#include "chartprogram/catalogue/TObjPic.h"
#include "chartprogram/catalogue/TdlgDBexport.h"
#include "chartprogram/startup/ProgramEntry.h"

namespace orveld {

void RegisterChartLibraryForms(FormRegistry& forms, std::function<void(TFormCC&)> connect)
{
    forms.add("TFormCCNewDBName", [] { return std::make_unique<TFormCCNewDBName>(); });
    forms.add("TFormCCErrorReport", [] {
        auto form = std::make_unique<TFormCCErrorReport>();
        setImportErrorReport(form.get());   // cleared by the form's destructor
        return form;
    });
    forms.add("TFormCC", [connect = std::move(connect)] {
        auto form = std::make_unique<TFormCC>();
        // The update window has no place of its own in the creation order: it lives with the chart library
        // (made first, so that the connection reaches it too).
        new TCm93Update(form.get());
        if (connect) connect(*form);
        return form;
    });
    forms.add("TCM93Inspector", [] { return std::make_unique<TCM93Inspector>(); });
    forms.add("TObjPic", [] { return std::make_unique<TObjPic>(); });
    forms.add("TdlgDBexport", [] { return std::make_unique<TdlgDBexport>(); });
    forms.add("TSupplementaryDlg", [] { return std::make_unique<TSupplementaryDlg>(); });
}

}  // namespace orveld
