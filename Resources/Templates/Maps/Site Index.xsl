<?xml version="1.0" encoding="UTF-8"?>
<!-- A site index: every page of the site map under the first letter of its
     title, letters in order, pages by title. -->
<?qvxml-option value="saveXmlPageTitles"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes" doctype-system="about:legacy-compat"/>

  <xsl:param name="cssFont" select="'font-family:sans-serif; '"/>
  <xsl:param name="noFollow" select="false()"/>
  <xsl:param name="cxThumb" select="60"/>
  <xsl:param name="cyThumb" select="44"/>
  <!-- 1: the page addresses are shown beside the titles. -->
  <xsl:param name="showAddresses" select="0"/>

  <xsl:variable name="lower" select="'abcdefghijklmnopqrstuvwxyz'"/>
  <xsl:variable name="upper" select="'ABCDEFGHIJKLMNOPQRSTUVWXYZ'"/>

  <xsl:key name="byLetter" match="page[not(ancestor::robots)]" use="translate(substring(normalize-space(@title), 1, 1), 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')"/>

  <xsl:template match="/">
    <xsl:variable name="pages" select="/sitemap/page/descendant-or-self::page"/>
    <html>
      <head>
        <meta charset="utf-8"/>
        <xsl:if test="$noFollow">
          <meta name="robots" content="noindex, nofollow"/>
        </xsl:if>
        <title>Site index: <xsl:value-of select="/sitemap/@name"/></title>
        <style>
          <xsl:text>body { </xsl:text>
          <xsl:value-of select="$cssFont"/>
          <xsl:text>}&#10;</xsl:text>
          <xsl:text>ul.letters { list-style: none; padding: 0; }&#10;</xsl:text>
          <xsl:text>ul.letters li { display: inline; margin-right: 0.5em; }&#10;</xsl:text>
          <xsl:text>span.address { color: #606060; margin-left: 0.5em; }&#10;</xsl:text>
        </style>
      </head>
      <body>
        <h1>Site index: <xsl:value-of select="/sitemap/@name"/></h1>
        <xsl:variable name="firsts" select="$pages[generate-id() = generate-id(key('byLetter', translate(substring(normalize-space(@title), 1, 1), $lower, $upper))[1])]"/>
        <ul class="letters">
          <xsl:for-each select="$firsts">
            <xsl:sort select="translate(substring(normalize-space(@title), 1, 1), $lower, $upper)"/>
            <xsl:variable name="letter" select="translate(substring(normalize-space(@title), 1, 1), $lower, $upper)"/>
            <li><a href="#letter-{generate-id()}"><xsl:value-of select="$letter"/></a></li>
          </xsl:for-each>
        </ul>
        <xsl:for-each select="$firsts">
          <xsl:sort select="translate(substring(normalize-space(@title), 1, 1), $lower, $upper)"/>
          <xsl:variable name="letter" select="translate(substring(normalize-space(@title), 1, 1), $lower, $upper)"/>
          <h2 id="letter-{generate-id()}"><xsl:value-of select="$letter"/></h2>
          <ul>
            <xsl:for-each select="key('byLetter', $letter)">
              <xsl:sort select="translate(normalize-space(@title), $lower, $upper)"/>
              <li>
                <a href="{@uri}"><xsl:value-of select="@title"/></a>
                <xsl:if test="$showAddresses = 1">
                  <span class="address"><xsl:value-of select="@uri"/></span>
                </xsl:if>
              </li>
            </xsl:for-each>
          </ul>
        </xsl:for-each>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
