<?xml version="1.0" encoding="UTF-8"?>
<!-- Slick: a plain, flat site map. The home page in a dark bar on top, its
     pages as grey headers in a row, and below each header the pages under
     it as white boxes hanging from a line, with deeper pages as indented
     text. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="no" doctype-system="about:legacy-compat"/>

  <xsl:param name="cssFont" select="'font-family:sans-serif; '"/>
  <xsl:param name="noFollow" select="false()"/>
  <xsl:param name="cxThumb" select="60"/>
  <xsl:param name="cyThumb" select="44"/>
  <!-- The width of one column of the map, in pixels. -->
  <xsl:param name="columnWidth" select="180"/>

  <xsl:template match="/">
    <xsl:variable name="home" select="/sitemap/page[1]"/>
    <html>
      <head>
        <meta charset="utf-8"/>
        <meta name="viewport" content="width=device-width, initial-scale=1"/>
        <xsl:if test="$noFollow">
          <meta name="robots" content="noindex, nofollow"/>
        </xsl:if>
        <title><xsl:call-template name="site-name"/></title>
        <style>
body { margin: 0; padding: 28px 24px; background: #fafafa; color: #222; }
a { color: inherit; text-decoration: none; }
a:hover { text-decoration: underline; }
header { text-align: center; margin-bottom: 28px; }
h1 { margin: 0; font-size: 1.6em; font-weight: 300; letter-spacing: 0.02em; }
header p { margin: 4px 0 0; color: #888; font-size: 0.8em; text-transform: uppercase; letter-spacing: 0.08em; }
.map { display: flex; flex-direction: column; align-items: center; width: max-content; min-width: 100%; }
.home { display: block; min-width: 200px; max-width: 360px; box-sizing: border-box; padding: 10px 16px;
        background: #333; color: #fff; border: 1px solid #111; border-radius: 3px; text-align: center;
        font-weight: 600; overflow-wrap: anywhere; }
.home .address { display: block; font-weight: normal; font-size: 0.75em; color: #bbb; }
.trunk { width: 0; height: 16px; border-left: 1.5px solid #666; }
.row { display: flex; justify-content: center; gap: 14px; padding-top: 16px; }
.column { position: relative; flex: none; box-sizing: border-box; }
.column::before { content: ''; position: absolute; top: -16px; left: 50%; height: 16px; border-left: 1.5px solid #666; }
.column::after { content: ''; position: absolute; top: -16px; left: -7px; right: -7px; border-top: 1.5px solid #666; }
.column:first-child::after { left: 50%; }
.column:last-child::after { right: calc(50% - 1.5px); }
.column:only-child::after { display: none; }
.header { display: block; padding: 8px 10px; background: #e8e8e8; border: 1px solid #3b5b3b; border-radius: 2px;
          text-align: center; font-weight: 600; overflow-wrap: anywhere; }
ul.pages { list-style: none; margin: 0 0 0 10px; padding: 0; }
ul.pages &gt; li { position: relative; padding: 10px 0 0 12px; border-left: 1.5px solid #666; }
ul.pages &gt; li::before { content: ''; position: absolute; left: 0; top: 22px; width: 12px; border-top: 1.5px solid #666; }
ul.pages &gt; li:last-child { border-left-color: transparent; }
ul.pages &gt; li:last-child::before { top: 0; left: -1.5px; height: 22px; border-top: none;
                                   border-left: 1.5px solid #666; border-bottom: 1.5px solid #666; }
.page { display: block; padding: 6px 8px; background: #fff; border: 1px solid #3b5b3b; border-radius: 2px;
        font-size: 0.9em; overflow-wrap: anywhere; }
ul.deeper { list-style: none; margin: 4px 0 0 8px; padding: 0 0 0 8px; border-left: 1px dotted #999;
            font-size: 0.8em; color: #555; }
ul.deeper li { margin: 3px 0; overflow-wrap: anywhere; }
.failed { color: #b00020; }
.offsite { font-style: italic; }
        </style>
      </head>
      <body style="{$cssFont}">
        <header>
          <h1><xsl:call-template name="site-name"/></h1>
          <p>Site map · <xsl:value-of select="substring(/sitemap/@scandate, 1, 10)"/></p>
        </header>
        <xsl:if test="$home">
          <div class="map">
            <a class="home" href="{$home/@uri}">
              <xsl:value-of select="$home/@title"/>
              <span class="address"><xsl:value-of select="$home/@uri"/></span>
            </a>
            <xsl:if test="$home/page">
              <div class="trunk"></div>
              <div class="row">
                <xsl:for-each select="$home/page">
                  <div class="column" style="width: {$columnWidth}px">
                    <xsl:call-template name="page-link">
                      <xsl:with-param name="page" select="."/>
                      <xsl:with-param name="class" select="'header'"/>
                    </xsl:call-template>
                    <xsl:if test="page">
                      <ul class="pages">
                        <xsl:for-each select="page">
                          <li>
                            <xsl:call-template name="page-link">
                              <xsl:with-param name="page" select="."/>
                              <xsl:with-param name="class" select="'page'"/>
                            </xsl:call-template>
                            <xsl:apply-templates select="." mode="deeper"/>
                          </li>
                        </xsl:for-each>
                      </ul>
                    </xsl:if>
                  </div>
                </xsl:for-each>
              </div>
            </xsl:if>
          </div>
        </xsl:if>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="page" mode="deeper">
    <xsl:if test="page">
      <ul class="deeper">
        <xsl:for-each select="page">
          <li>
            <xsl:call-template name="page-link">
              <xsl:with-param name="page" select="."/>
              <xsl:with-param name="class" select="''"/>
            </xsl:call-template>
            <xsl:apply-templates select="." mode="deeper"/>
          </li>
        </xsl:for-each>
      </ul>
    </xsl:if>
  </xsl:template>

  <xsl:template name="page-link">
    <xsl:param name="page"/>
    <xsl:param name="class"/>
    <xsl:variable name="failed" select="not($page/@status &gt;= 200 and $page/@status &lt; 400 or $page/@status &gt;= 1000 and $page/@status &lt;= 1004)"/>
    <a href="{$page/@uri}" title="{$page/@uri}">
      <xsl:attribute name="class">
        <xsl:value-of select="$class"/>
        <xsl:if test="$failed"> failed</xsl:if>
        <xsl:if test="$page/@offsite = '1'"> offsite</xsl:if>
      </xsl:attribute>
      <xsl:value-of select="$page/@title"/>
      <xsl:if test="$failed">
        <xsl:text> (</xsl:text><xsl:value-of select="$page/@status"/><xsl:text>)</xsl:text>
      </xsl:if>
    </a>
  </xsl:template>

  <xsl:template name="site-name">
    <xsl:choose>
      <xsl:when test="normalize-space(/sitemap/@name) != ''"><xsl:value-of select="/sitemap/@name"/></xsl:when>
      <xsl:otherwise>Site map</xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
