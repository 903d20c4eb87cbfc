<?xml version="1.0" encoding="UTF-8"?>
<!-- The pages of the site as a sitemaps.org "urlset" for search engines:
     every page of the site that answered with success, with its
     modification time. -->
<?qvxml-option value="saveXmlMimeType"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns="http://www.sitemaps.org/schemas/sitemap/0.9"
    xmlns:my="http://www.quorvane.com/xsl/template" exclude-result-prefixes="my">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <my:ui>
    <my:label>Sitemap (sitemaps.org XML)</my:label>
    <my:help>Export the pages of the sitemap that answered without error to a sitemaps.org XML file, with their modification times, for submitting the site to search engines.</my:help>
  </my:ui>

  <xsl:template match="/">
    <urlset>
      <xsl:for-each select="/sitemap/page/descendant-or-self::page[@offsite = '0' and @status &gt;= 200 and @status &lt; 300 and (@type = 'html' or not(@type)) and (starts-with(@uri, 'http://') or starts-with(@uri, 'https://')) and string-length(@uri) &gt;= 12 and string-length(@uri) &lt;= 2048]">
        <url>
          <loc><xsl:value-of select="@uri"/></loc>
          <xsl:if test="@timemodified">
            <lastmod><xsl:value-of select="@timemodified"/></lastmod>
          </xsl:if>
        </url>
      </xsl:for-each>
    </urlset>
  </xsl:template>
</xsl:stylesheet>
