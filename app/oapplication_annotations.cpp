// The application's factory of the annotation set editor.
#include "app/oapplication.h"

#include "preferences/annotations/annotation_set_wnd_mfc.h"

namespace vemi {

std::shared_ptr<wnd> oapplication::create_annotation_set_wnd(const std::shared_ptr<preference_item>& item,
                                                             const preference_item_list* siblings)
{
    return create_annotation_set_editor(shared_from_this(), item, siblings);
}

} // namespace vemi
