<?xml version="1.0" encoding="UTF-8"?>
<!-- TreeView 2.0: the site as a folding tree, like the folders of a file
     browser. A page with pages below it is a folder that opens and closes
     with a click on its arrow; the top levels start open. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="no" doctype-system="about:legacy-compat"/>

  <xsl:param name="cssFont" select="'font-family:sans-serif; '"/>
  <xsl:param name="noFollow" select="false()"/>
  <xsl:param name="cxThumb" select="60"/>
  <xsl:param name="cyThumb" select="44"/>
  <!-- How many levels from the home page start open. -->
  <xsl:param name="openLevels" select="2"/>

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
body { margin: 0; padding: 24px 28px; background: #fff; color: #2b3645; }
a { color: #2b3645; text-decoration: none; }
a:hover { color: #1d5fb4; text-decoration: underline; }
h1 { margin: 0 0 4px; font-size: 1.4em; font-weight: 600; }
p.scanned { margin: 0 0 10px; color: #7a8699; font-size: 0.85em; }
.tools { margin: 0 0 14px; }
.tools button { font: inherit; font-size: 0.8em; padding: 3px 10px; margin-right: 6px; border: 1px solid #b8c2d0;
                border-radius: 4px; background: #f4f6f9; color: #2b3645; cursor: pointer; }
.tools button:hover { background: #e6ebf2; }
ul.tree, ul.tree ul { list-style: none; margin: 0; padding: 0; }
ul.tree ul { margin-left: 9px; padding-left: 14px; border-left: 1px solid #c9d0da; }
ul.tree li { margin: 0; padding: 1px 0; }
ul.tree ul &gt; li { position: relative; }
ul.tree ul &gt; li::before { content: ''; position: absolute; left: -14px; top: 13px; width: 12px;
                            border-top: 1px solid #c9d0da; }
summary { list-style: none; cursor: pointer; display: flex; align-items: center; padding: 2px 0; }
summary::-webkit-details-marker { display: none; }
summary::before { content: ''; flex: none; width: 0; height: 0; margin: 0 6px 0 1px;
                  border-style: solid; border-width: 5px 0 5px 7px;
                  border-color: transparent transparent transparent #5b6b84; transition: transform 0.1s; }
details[open] &gt; summary::before { transform: rotate(90deg); }
.leaf { display: flex; align-items: center; padding: 2px 0 2px 14px; }
.icon { flex: none; display: inline-block; width: 14px; height: 11px; margin-right: 7px; border-radius: 2px; }
.folder { background: #e8a93c; position: relative; top: 0; }
.folder::before { content: ''; position: absolute; left: 0; top: -3px; width: 6px; height: 3px; background: #e8a93c;
                  border-radius: 2px 2px 0 0; }
.page { background: #7f9cc7; width: 11px; height: 13px; border-radius: 1px 4px 1px 1px; }
.failed a, a.failed { color: #b00020; }
.failed .icon { background: #d66a7a; }
.offsite a { font-style: italic; }
.status { margin-left: 8px; color: #98a3b3; font-size: 0.8em; overflow-wrap: anywhere; }
        </style>
      </head>
      <body style="{$cssFont}">
        <h1><xsl:call-template name="site-name"/></h1>
        <p class="scanned">Site map of <xsl:value-of select="$home/@uri"/>, scanned <xsl:value-of select="substring(/sitemap/@scandate, 1, 10)"/></p>
        <div class="tools">
          <button type="button" id="open-all">Expand All</button>
          <button type="button" id="close-all">Collapse All</button>
        </div>
        <xsl:if test="$home">
          <ul class="tree">
            <xsl:apply-templates select="$home"/>
          </ul>
        </xsl:if>
        <script>
(function () {
  function setAll(open) {
    var folders = document.querySelectorAll('ul.tree details');
    for (var i = 0; i &lt; folders.length; i++)
      folders[i].open = open;
  }
  document.getElementById('open-all').addEventListener('click', function () { setAll(true); });
  document.getElementById('close-all').addEventListener('click', function () { setAll(false); });
})();
        </script>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="page">
    <xsl:variable name="failed" select="not(@status &gt;= 200 and @status &lt; 400 or @status &gt;= 1000 and @status &lt;= 1004)"/>
    <li>
      <xsl:if test="$failed or @offsite = '1'">
        <xsl:attribute name="class">
          <xsl:if test="$failed">failed </xsl:if>
          <xsl:if test="@offsite = '1'">offsite</xsl:if>
        </xsl:attribute>
      </xsl:if>
      <xsl:choose>
        <xsl:when test="page">
          <details>
            <xsl:if test="count(ancestor::page) &lt; $openLevels">
              <xsl:attribute name="open">open</xsl:attribute>
            </xsl:if>
            <summary>
              <span class="icon folder"></span>
              <xsl:call-template name="page-link">
                <xsl:with-param name="failed" select="$failed"/>
              </xsl:call-template>
            </summary>
            <ul>
              <xsl:apply-templates select="page"/>
            </ul>
          </details>
        </xsl:when>
        <xsl:otherwise>
          <div class="leaf">
            <span class="icon page"></span>
            <xsl:call-template name="page-link">
              <xsl:with-param name="failed" select="$failed"/>
            </xsl:call-template>
          </div>
        </xsl:otherwise>
      </xsl:choose>
    </li>
  </xsl:template>

  <xsl:template name="page-link">
    <xsl:param name="failed"/>
    <a href="{@uri}" title="{@uri}">
      <xsl:value-of select="@title"/>
    </a>
    <xsl:if test="$failed">
      <span class="status"><xsl:value-of select="@status"/></span>
    </xsl:if>
  </xsl:template>

  <xsl:template name="site-name">
    <xsl:choose>
      <xsl:when test="normalize-space(/sitemap/@name) != ''"><xsl:value-of select="/sitemap/@name"/></xsl:when>
      <xsl:otherwise>Site map</xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
