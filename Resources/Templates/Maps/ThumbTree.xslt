<?xml version="1.0" encoding="UTF-8"?>
<!-- ThumbTree: the site as a tree of page thumbnails, growing downwards
     from the home page. Each page is a card with its thumbnail and title;
     below the top levels the pages are listed under their card. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="no" doctype-system="about:legacy-compat"/>

  <xsl:param name="cssFont" select="'font-family:sans-serif; '"/>
  <xsl:param name="noFollow" select="false()"/>
  <xsl:param name="cxThumb" select="60"/>
  <xsl:param name="cyThumb" select="44"/>
  <!-- How many levels from the home page are drawn as branches of cards;
       the pages below them are listed under the last card. -->
  <xsl:param name="treeLevels" select="3"/>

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
body { margin: 0; padding: 24px; background: #eef1f5; color: #26303d; }
a { color: inherit; text-decoration: none; }
a:hover { text-decoration: underline; }
h1 { margin: 0 0 4px; font-size: 1.5em; font-weight: 600; text-align: center; }
p.scanned { margin: 0 0 20px; text-align: center; color: #6b7a90; font-size: 0.85em; }
.tree { overflow-x: auto; padding-bottom: 12px; }
.tree ul { display: flex; justify-content: center; margin: 0; padding: 20px 0 0; position: relative; }
.tree &gt; ul { padding-top: 0; width: max-content; min-width: 100%; }
.tree li { list-style: none; position: relative; padding: 20px 6px 0; display: flex; flex-direction: column;
           align-items: center; }
.tree li::before, .tree li::after { content: ''; position: absolute; top: 0; right: 50%; width: 50%; height: 20px;
                                    border-top: 1.5px solid #6b7a90; }
.tree li::after { right: auto; left: 50%; border-left: 1.5px solid #6b7a90; }
.tree li:only-child::before, .tree li:only-child::after { border-top: none; }
.tree li:only-child::before { display: none; }
.tree li:first-child::before, .tree li:last-child::after { border-top: none; }
.tree li:last-child::before { border-right: 1.5px solid #6b7a90; border-radius: 0 6px 0 0; }
.tree li:first-child::after { border-radius: 6px 0 0 0; }
.tree li:only-child::after { border-radius: 0; }
.tree li:last-child:not(:only-child)::after { border-left: none; }
.tree &gt; ul &gt; li { padding-top: 0; }
.tree &gt; ul &gt; li::before, .tree &gt; ul &gt; li::after { display: none; }
.tree ul ul::before { content: ''; position: absolute; top: 0; left: 50%; height: 20px;
                      border-left: 1.5px solid #6b7a90; }
.card { display: flex; flex-direction: column; align-items: center; gap: 5px; box-sizing: border-box;
        max-width: 150px; padding: 6px; background: #fff; border: 1px solid #6b7a90; border-radius: 4px;
        box-shadow: 0 1px 3px rgba(38, 48, 61, 0.18); text-align: center; font-size: 0.85em;
        overflow-wrap: anywhere; }
.card img { display: block; background: #f6f8fb; border: 1px solid #c5cdd9; object-fit: cover; }
.home &gt; .card { max-width: 200px; font-weight: 600; font-size: 1em; border-width: 2px; }
.card ul.list { display: block; align-self: stretch; padding: 2px 0 0 8px; margin: 2px 0 0;
                border-top: 1px solid #e0e5ec; text-align: left; font-size: 0.9em; }
.card ul.list::before { display: none; }
.card ul.list ul.list { border-top: none; border-left: 1px solid #c5cdd9; margin-left: 2px; }
.card ul.list li { display: list-item; padding: 2px 0; }
.card ul.list li::before, .card ul.list li::after { display: none; }
.failed { color: #b00020; }
.failed img { opacity: 0.5; }
.offsite { font-style: italic; }
        </style>
      </head>
      <body style="{$cssFont}">
        <h1><xsl:call-template name="site-name"/></h1>
        <p class="scanned">Site map of <xsl:value-of select="$home/@uri"/>, scanned <xsl:value-of select="substring(/sitemap/@scandate, 1, 10)"/></p>
        <xsl:if test="$home">
          <div class="tree">
            <ul>
              <li class="home">
                <xsl:apply-templates select="$home" mode="branch"/>
              </li>
            </ul>
          </div>
        </xsl:if>
      </body>
    </html>
  </xsl:template>

  <!-- A card, then its pages as branches while the level allows. -->
  <xsl:template match="page" mode="branch">
    <xsl:variable name="level" select="count(ancestor::page)"/>
    <xsl:variable name="branches" select="page and $level + 1 &lt; $treeLevels"/>
    <div>
      <xsl:attribute name="class">card<xsl:call-template name="state-words"/></xsl:attribute>
      <a href="{@uri}" title="{@uri}">
        <img src="{@thumbnail}" width="{$cxThumb}" height="{$cyThumb}" alt="" loading="lazy"/>
      </a>
      <a href="{@uri}" title="{@uri}">
        <xsl:value-of select="@title"/>
        <xsl:call-template name="failed-status"/>
      </a>
      <xsl:if test="page and not($branches)">
        <xsl:apply-templates select="." mode="list"/>
      </xsl:if>
    </div>
    <xsl:if test="$branches">
      <ul>
        <xsl:for-each select="page">
          <li>
            <xsl:apply-templates select="." mode="branch"/>
          </li>
        </xsl:for-each>
      </ul>
    </xsl:if>
  </xsl:template>

  <xsl:template match="page" mode="list">
    <ul class="list">
      <xsl:for-each select="page">
        <li>
          <a href="{@uri}" title="{@uri}">
            <xsl:attribute name="class"><xsl:call-template name="state-words"/></xsl:attribute>
            <xsl:value-of select="@title"/>
            <xsl:call-template name="failed-status"/>
          </a>
          <xsl:if test="page">
            <xsl:apply-templates select="." mode="list"/>
          </xsl:if>
        </li>
      </xsl:for-each>
    </ul>
  </xsl:template>

  <!-- The words the class of a failed or off-site page carries. -->
  <xsl:template name="state-words">
    <xsl:if test="not(@status &gt;= 200 and @status &lt; 400 or @status &gt;= 1000 and @status &lt;= 1004)"> failed</xsl:if>
    <xsl:if test="@offsite = '1'"> offsite</xsl:if>
  </xsl:template>

  <xsl:template name="failed-status">
    <xsl:if test="not(@status &gt;= 200 and @status &lt; 400 or @status &gt;= 1000 and @status &lt;= 1004)">
      <xsl:text> (</xsl:text><xsl:value-of select="@status"/><xsl:text>)</xsl:text>
    </xsl:if>
  </xsl:template>

  <xsl:template name="site-name">
    <xsl:choose>
      <xsl:when test="normalize-space(/sitemap/@name) != ''"><xsl:value-of select="/sitemap/@name"/></xsl:when>
      <xsl:otherwise>Site map</xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
