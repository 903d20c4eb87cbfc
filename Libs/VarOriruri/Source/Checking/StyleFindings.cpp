/*
 * Walks the tree once, stopping when both kinds of finding look possible, and builds the page's
 * styles only if at least one does; the annotating passes then share them.
 */
#include "Checking/StyleFindings.h"

#include "Checking/OrientationLock.h"
#include "Checking/PageStyles.h"
#include "Checking/TextSpacing.h"
#include "Checking/XmlTreeWalk.h"

#include <cstring>

void AnnotateStyleFindings(xmlNodePtr root)
{
    if (!root)
        return;
    bool spacing = false;
    bool orientation = false;
    for (xmlNodePtr node = root; node && !(spacing && orientation); node = NextInDocumentOrder(node, root))
    {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        // Once set, the flag short-circuits the test for later nodes.
        spacing = spacing || SetsImportantTextSpacing(node);
        if (!orientation && std::strcmp(reinterpret_cast<const char*>(node->name), "style") == 0)
        {
            xmlChar* content = xmlNodeGetContent(node);
            orientation = MayLockOrientation(reinterpret_cast<const char*>(content));
            // xmlNodeGetContent returns an allocated copy, so it is released for each style
            // element.
            xmlFree(content);
        }
    }
    if (!spacing && !orientation)
        return;
    CPageStyles styles(root);
    if (spacing)
        AnnotateTextSpacing(root, styles);
    if (orientation)
        AnnotateOrientationLock(root, styles);
}
