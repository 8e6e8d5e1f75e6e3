#include "chartprogram/catalogue/ChartLibraryForms.h"

#include "chartprogram/catalogue/TCM93Inspector.h"
#include "chartprogram/catalogue/TFormCC.h"
#include "chartprogram/catalogue/TFormCCErrorReport.h"
#include "chartprogram/catalogue/TFormCCNewDBName.h"
#include "chartprogram/catalogue/TObjPic.h"
#include "chartprogram/catalogue/TdlgDBexport.h"
#include "chartprogram/startup/ProgramEntry.h"

namespace orveld {

void RegisterChartLibraryForms(FormRegistry& forms)
{
    forms.add("TFormCCNewDBName", [] { return std::make_unique<TFormCCNewDBName>(); });
    forms.add("TFormCCErrorReport", [] {
        auto form = std::make_unique<TFormCCErrorReport>();
        setImportErrorReport(form.get());   // cleared by the form's destructor
        return form;
    });
    forms.add("TFormCC", [] { return std::make_unique<TFormCC>(); });
    forms.add("TCM93Inspector", [] { return std::make_unique<TCM93Inspector>(); });
    forms.add("TObjPic", [] { return std::make_unique<TObjPic>(); });
    forms.add("TdlgDBexport", [] { return std::make_unique<TdlgDBexport>(); });
}

}  // namespace orveld
