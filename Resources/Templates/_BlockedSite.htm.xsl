<?xml version="1.0" encoding="UTF-8"?>
<!-- The report page of a crawl whose start page was refused: what was asked
     for, what the site answered and what can be done. -->
<?qvxml-option value="saveXmlPageTitles"?>
<?qvxml-option value="saveXmlAllPages"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes" doctype-system="about:legacy-compat"/>

  <xsl:param name="mapCurrentDateHuman" select="''"/>
  <xsl:param name="mapCurrentDateIso8601" select="''"/>
  <xsl:param name="mapActiveCategories" select="''"/>
  <xsl:param name="mapMaxIssueCount" select="0"/>
  <xsl:param name="mapMaxPageCount" select="0"/>

  <xsl:variable name="start" select="/sitemap/page[1]"/>

  <xsl:template match="/">
    <html>
      <head>
        <meta charset="utf-8"/>
        <meta name="robots" content="noindex, nofollow"/>
        <title>Site blocked</title>
        <style>
          <xsl:text>body { font-family: sans-serif; margin: 2em; color: #202020; }&#10;</xsl:text>
          <xsl:text>img.sign { float: left; margin: 0 1em 1em 0; }&#10;</xsl:text>
          <xsl:text>table { border-collapse: collapse; clear: both; }&#10;</xsl:text>
          <xsl:text>th, td { text-align: left; padding: 0.2em 1em 0.2em 0; vertical-align: top; }&#10;</xsl:text>
          <xsl:text>p.date { color: #808080; font-size: small; }&#10;</xsl:text>
        </style>
      </head>
      <body>
        <img class="sign" src="Report/blocked.svg" width="64" height="64" alt=""/>
        <h1 id="blocked">The site could not be mapped</h1>
        <p>
          <xsl:text>The scan stopped at its start page: the site refused it, so there are no pages to draw a map of.</xsl:text>
        </p>
        <table>
          <xsl:if test="$start">
            <tr><th>Start page</th><td id="start-uri"><xsl:value-of select="$start/@uri"/></td></tr>
            <tr><th>Status</th><td id="start-status"><xsl:value-of select="$start/@status"/> <xsl:text> </xsl:text><xsl:apply-templates select="$start" mode="reason"/></td></tr>
          </xsl:if>
          <xsl:if test="string(/sitemap/@name) != ''">
            <tr><th>Site</th><td><xsl:value-of select="/sitemap/@name"/></td></tr>
          </xsl:if>
          <tr><th>Scanned</th><td><xsl:value-of select="/sitemap/@scandate"/></td></tr>
          <xsl:if test="/sitemap/robots/page">
            <tr><th>robots.txt</th><td><xsl:value-of select="/sitemap/robots/page/@uri"/></td></tr>
          </xsl:if>
        </table>
        <h2>What to do</h2>
        <ul>
          <li>Check that the start address is right and that the site answers in a browser.</li>
          <li>When the site's robots.txt excludes the scanner, ask the site's owner, or scan a site you look after.</li>
          <li>Check the scan's excluded addresses and blocked folders in the settings.</li>
        </ul>
        <p class="date">Report made <xsl:value-of select="$mapCurrentDateHuman"/> by <xsl:value-of select="/sitemap/@version"/>.</p>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="page" mode="reason">
    <xsl:choose>
      <xsl:when test="@status = 1004">(blocked by the site's robots.txt or the scan settings)</xsl:when>
      <xsl:when test="@status &gt;= 900 and @status &lt; 1000">(the request could not be made)</xsl:when>
      <xsl:when test="@status = 401 or @status = 403">(access refused by the server)</xsl:when>
      <xsl:when test="@status &gt;= 400">(error answered by the server)</xsl:when>
      <xsl:otherwise/>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
