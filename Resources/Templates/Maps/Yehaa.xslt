<?xml version="1.0" encoding="UTF-8"?>
<!-- Yehaa: a loud, colourful site map. The home page in a red banner, and
     each of its pages as a coloured panel holding the pages below it as
     white tiles; deeper pages are listed inside their tile. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="no" doctype-system="about:legacy-compat"/>

  <xsl:param name="cssFont" select="'font-family:sans-serif; '"/>
  <xsl:param name="noFollow" select="false()"/>
  <xsl:param name="cxThumb" select="60"/>
  <xsl:param name="cyThumb" select="44"/>
  <!-- The narrowest a panel may become, in pixels. -->
  <xsl:param name="panelWidth" select="220"/>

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
body { margin: 0; padding: 18px; background: #f6f7eb; color: #242424; }
a { color: inherit; text-decoration: none; }
a:hover { text-decoration: underline; }
.banner { display: flex; align-items: center; gap: 16px; padding: 14px 20px; margin-bottom: 16px;
          background: #e94f37; color: #fff; border-radius: 10px; box-shadow: 0 2px 0 #b83a27; }
.banner img { flex: none; border-radius: 6px; border: 2px solid rgba(255, 255, 255, 0.85); background: #fff;
              object-fit: cover; }
.banner h1 { margin: 0; font-size: 1.6em; font-weight: 800; letter-spacing: 0.01em; overflow-wrap: anywhere; }
.banner p { margin: 2px 0 0; opacity: 0.85; font-size: 0.85em; overflow-wrap: anywhere; }
.panels { display: grid; gap: 14px; align-items: start; }
.panel { border-radius: 10px; padding: 12px; color: #fff; box-shadow: 0 2px 0 rgba(0, 0, 0, 0.2); }
.panel &gt; h2 { margin: 0 0 10px; font-size: 1.1em; font-weight: 800; overflow-wrap: anywhere; }
.p0 { background: #393e41; }
.p1 { background: #3f88c5; }
.p2 { background: #44bba4; }
.p3 { background: #f2a93b; color: #2b2b2b; }
.p4 { background: #8e5ea2; }
ul.tiles { list-style: none; margin: 0; padding: 0; display: flex; flex-direction: column; gap: 8px; }
ul.tiles &gt; li { background: rgba(255, 255, 255, 0.88); color: #242424; border-radius: 6px; padding: 7px 10px;
                 font-weight: 600; font-size: 0.92em; overflow-wrap: anywhere; }
ul.tiles ul { list-style: none; margin: 4px 0 0; padding: 0 0 0 10px; border-left: 3px solid rgba(0, 0, 0, 0.12);
              font-weight: normal; font-size: 0.92em; }
ul.tiles ul ul { font-size: 1em; }
ul.tiles ul li { margin: 3px 0; }
.failed { color: #b00020; }
.panel &gt; h2 .failed { color: #ffd3cc; }
.offsite { font-style: italic; }
        </style>
      </head>
      <body style="{$cssFont}">
        <xsl:if test="$home">
          <div class="banner">
            <a href="{$home/@uri}">
              <img src="{$home/@thumbnail}" width="{$cxThumb}" height="{$cyThumb}" alt=""/>
            </a>
            <div>
              <h1>
                <xsl:call-template name="page-link">
                  <xsl:with-param name="page" select="$home"/>
                </xsl:call-template>
              </h1>
              <p><xsl:value-of select="$home/@uri"/> · scanned <xsl:value-of select="substring(/sitemap/@scandate, 1, 10)"/></p>
            </div>
          </div>
          <div class="panels" style="grid-template-columns: repeat(auto-fill, minmax({$panelWidth}px, 1fr))">
            <xsl:for-each select="$home/page">
              <section class="panel p{(position() - 1) mod 5}">
                <h2>
                  <xsl:call-template name="page-link">
                    <xsl:with-param name="page" select="."/>
                  </xsl:call-template>
                </h2>
                <xsl:if test="page">
                  <ul class="tiles">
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
              </section>
            </xsl:for-each>
          </div>
        </xsl:if>
      </body>
    </html>
  </xsl:template>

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
