<?xml version="1.0" encoding="UTF-8"?>
<!-- Brisane 2.0: the site as an organisation chart of rounded boxes. The
     home page stands on top, its pages form a row of coloured columns below
     it, each column holding the pages below that page; deeper pages are
     listed inside their parent's box. The top levels show thumbnails. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="no" doctype-system="about:legacy-compat"/>

  <xsl:param name="cssFont" select="'font-family:sans-serif; '"/>
  <xsl:param name="noFollow" select="false()"/>
  <xsl:param name="cxThumb" select="60"/>
  <xsl:param name="cyThumb" select="44"/>
  <!-- How many levels from the home page show thumbnails (0: none). -->
  <xsl:param name="thumbnailLevels" select="2"/>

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
body { margin: 0; padding: 24px; background: #f4f6fa; color: #24312a; }
a { color: inherit; text-decoration: none; }
a:hover { text-decoration: underline; }
h1 { margin: 0 0 4px; font-size: 1.5em; font-weight: 600; text-align: center; }
p.scanned { margin: 0 0 24px; text-align: center; color: #6b7680; font-size: 0.85em; }
.chart { display: flex; flex-direction: column; align-items: center; width: max-content; min-width: 100%; }
.box { display: inline-flex; flex-direction: column; align-items: center; gap: 4px; box-sizing: border-box;
       border: 1px solid #3b5b3b; border-radius: 10px; padding: 8px 12px; background: #fff;
       box-shadow: 0 1px 3px rgba(0, 0, 0, 0.15); overflow-wrap: anywhere; text-align: center; }
.box img { display: block; border: 1px solid rgba(0, 0, 0, 0.25); border-radius: 3px; background: #fff;
           object-fit: cover; }
.home { background: #f2a65a; font-weight: 600; min-width: 180px; max-width: 320px; }
.stem { width: 2px; height: 20px; background: #b0703a; }
.sections { display: flex; justify-content: center; gap: 16px; padding-top: 20px; }
.section { display: flex; flex-direction: column; align-items: center; flex: none; width: 190px; position: relative; }
.section::before { content: ''; position: absolute; top: -20px; left: 50%; width: 2px; height: 20px;
                   background: #b0703a; }
.section::after { content: ''; position: absolute; top: -20px; left: -8px; right: -8px; height: 2px;
                  background: #b0703a; }
.section:first-child::after { left: 50%; }
.section:last-child::after { right: calc(50% - 2px); }
.section:only-child::after { display: none; }
.section &gt; .box { width: 100%; font-weight: 600; }
.children { list-style: none; margin: 0; padding: 10px 0 0; width: 88%; }
.children &gt; li { margin: 0 0 8px; }
.children &gt; li &gt; .box { width: 100%; font-size: 0.9em; border-radius: 8px; padding: 6px 8px; }
.box ul { list-style: none; margin: 4px 0 0; padding: 0 0 0 10px; text-align: left; font-size: 0.85em;
          font-weight: normal; align-self: stretch; }
.box ul ul { border-left: 1px solid rgba(0, 0, 0, 0.2); margin-left: 4px; font-size: 1em; }
.box li { margin: 2px 0; }
.c0 .box { background: #f7c59f; }
.c1 .box { background: #efefd0; }
.c2 .box { background: #bde0fe; }
.c3 .box { background: #cdb4db; }
.failed { color: #b00020; }
.offsite { font-style: italic; }
.status { font-size: 0.8em; font-weight: normal; }
        </style>
      </head>
      <body style="{$cssFont}">
        <h1><xsl:call-template name="site-name"/></h1>
        <p class="scanned">Site map of <xsl:value-of select="$home/@uri"/>, scanned <xsl:value-of select="substring(/sitemap/@scandate, 1, 10)"/></p>
        <xsl:if test="$home">
          <div class="chart">
            <div class="box home">
              <xsl:call-template name="box-content">
                <xsl:with-param name="page" select="$home"/>
                <xsl:with-param name="level" select="0"/>
              </xsl:call-template>
            </div>
            <xsl:if test="$home/page">
              <div class="stem"></div>
              <div class="sections">
                <xsl:for-each select="$home/page">
                  <div class="section c{(position() - 1) mod 4}">
                    <div class="box">
                      <xsl:call-template name="box-content">
                        <xsl:with-param name="page" select="."/>
                        <xsl:with-param name="level" select="1"/>
                      </xsl:call-template>
                    </div>
                    <xsl:if test="page">
                      <ul class="children">
                        <xsl:for-each select="page">
                          <li>
                            <div class="box">
                              <xsl:call-template name="box-content">
                                <xsl:with-param name="page" select="."/>
                                <xsl:with-param name="level" select="2"/>
                              </xsl:call-template>
                              <xsl:apply-templates select="." mode="below"/>
                            </div>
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

  <!-- The pages below a box, as nested lists. -->
  <xsl:template match="page" mode="below">
    <xsl:if test="page">
      <ul>
        <xsl:for-each select="page">
          <li>
            <xsl:call-template name="page-link">
              <xsl:with-param name="page" select="."/>
            </xsl:call-template>
            <xsl:apply-templates select="." mode="below"/>
          </li>
        </xsl:for-each>
      </ul>
    </xsl:if>
  </xsl:template>

  <xsl:template name="box-content">
    <xsl:param name="page"/>
    <xsl:param name="level"/>
    <xsl:if test="$level &lt; $thumbnailLevels">
      <a href="{$page/@uri}">
        <img src="{$page/@thumbnail}" width="{$cxThumb}" height="{$cyThumb}" alt="" loading="lazy"/>
      </a>
    </xsl:if>
    <xsl:call-template name="page-link">
      <xsl:with-param name="page" select="$page"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template name="page-link">
    <xsl:param name="page"/>
    <xsl:variable name="failed" select="not($page/@status &gt;= 200 and $page/@status &lt; 400 or $page/@status &gt;= 1000 and $page/@status &lt;= 1004)"/>
    <a href="{$page/@uri}" title="{$page/@uri}">
      <xsl:if test="$failed or $page/@offsite = '1'">
        <xsl:attribute name="class">
          <xsl:if test="$failed">failed </xsl:if>
          <xsl:if test="$page/@offsite = '1'">offsite</xsl:if>
        </xsl:attribute>
      </xsl:if>
      <xsl:value-of select="$page/@title"/>
    </a>
    <xsl:if test="$failed">
      <span class="status failed"><xsl:text> (</xsl:text><xsl:value-of select="$page/@status"/>)</span>
    </xsl:if>
  </xsl:template>

  <xsl:template name="site-name">
    <xsl:choose>
      <xsl:when test="normalize-space(/sitemap/@name) != ''"><xsl:value-of select="/sitemap/@name"/></xsl:when>
      <xsl:otherwise>Site map</xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
